// The template gallery: filter by category and text; choosing a template makes nothing yet.
import { useState } from 'react';
import { cn } from '../kit/cn';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../kit/dialog';
import { Input } from '../kit/input';
import { toast } from '../kit/toast/toaster';
import { whiteboardMessages as text } from './messages';
import { filterTemplates, TEMPLATE_CATEGORIES } from './templates';

export function TemplateGallery({ open, onClose }: { open: boolean; onClose(): void }) {
  const [category, setCategory] = useState<string>(TEMPLATE_CATEGORIES[0]);
  const [search, setSearch] = useState('');
  const shown = filterTemplates(category, search);
  return (
    <Dialog open={open} onOpenChange={(next) => !next && onClose()}>
      <DialogContent dir="rtl" className="max-w-3xl">
        <DialogHeader>
          <DialogTitle>{text.galleryTitle}</DialogTitle>
          <DialogDescription>{text.galleryText}</DialogDescription>
        </DialogHeader>
        <Input aria-label={text.gallerySearch} placeholder={text.gallerySearch} value={search} onChange={(event) => setSearch(event.target.value)} />
        <div className="flex flex-wrap gap-2">
          {TEMPLATE_CATEGORIES.map((name) => (
            <button
              key={name}
              type="button"
              aria-pressed={category === name}
              onClick={() => setCategory(name)}
              className={cn('rounded-full border px-3 py-1 text-sm', category === name && 'bg-primary text-primary-foreground')}
            >
              {name}
            </button>
          ))}
        </div>
        {shown.length === 0 ? (
          <p className="py-8 text-center text-muted-foreground">{text.galleryNoMatch}</p>
        ) : (
          <ul className="grid grid-cols-2 gap-3 md:grid-cols-3">
            {shown.map((template) => (
              <li key={template.id}>
                <button type="button" onClick={() => toast.info(text.inProgress)} className="flex w-full flex-col gap-1 rounded-lg border p-3 text-start hover:bg-muted">
                  <span className="self-start rounded bg-muted px-2 py-0.5 text-xs">{template.chip}</span>
                  <span className="font-medium">{template.title}</span>
                  <span className="text-xs text-muted-foreground">{template.description}</span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </DialogContent>
    </Dialog>
  );
}
