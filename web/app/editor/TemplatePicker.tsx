// The "قالب" button: a dialog of the organisation's ready-made templates; choosing one inserts
// its HTML at the cursor.
import { failedRead, ReadFailed } from '../api/read-failed';
import { IconTemplate } from '@tabler/icons-react';
import type { Editor } from '@tiptap/core';
import { useState } from 'react';
import { Badge } from '../kit/badge';
import { Button } from '../kit/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '../kit/card';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '../kit/dialog';
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover';
import { toast } from '../kit/toast/toaster';
import { listTemplates, type Template } from './editor-endpoints';
import { useEditorPictureSource } from './picture-source';
import { StoredRichHtml } from './StoredRichHtml';
import { editorMessages as text } from './messages';
import { EditorButton } from './toolbar-parts';
import { loggableError } from '../api/loggable-error';

export const TEMPLATE_PICKER_QUERY = { limit: 100 };
const TEMPLATE_FRESH_MS = 300_000;

const CATEGORY_BADGES: Record<string, 'default' | 'secondary' | 'outline' | 'destructive'> = {
  عمومی: 'default',
  جلسات: 'secondary',
  پروژه: 'outline',
  اعلانات: 'destructive',
};

export const categoryBadge = (category: string) => CATEGORY_BADGES[category] ?? 'default';

export function insertTemplate(editor: Editor | null, template: Template): boolean {
  if (!editor) {
    toast.error(text.noEditor);
    return false;
  }
  try {
    editor.chain().focus().insertContent(template.content).run();
    toast.success(text.templateInserted(template.title));
    return true;
  } catch (error) {
    console.error('Error inserting template:', loggableError(error));
    toast.error(text.templateInsertFailed);
    return false;
  }
}

function TemplateCard({ template, onChoose }: { template: Template; onChoose: () => void }) {
  const pictures = useEditorPictureSource();
  return (
    <Card className="gap-2 py-4">
      <CardHeader className="px-4">
        <CardTitle className="flex items-center justify-between gap-2 text-sm">
          {template.title}
          {template.category && <Badge variant={categoryBadge(template.category)}>{template.category}</Badge>}
        </CardTitle>
        {template.description && <CardDescription className="line-clamp-2">{template.description}</CardDescription>}
      </CardHeader>
      <CardContent className="flex gap-2 px-4">
        <Popover>
          <PopoverTrigger asChild>
            <Button variant="outline" size="sm">
              {text.templatePreview}
            </Button>
          </PopoverTrigger>
          <PopoverContent dir="rtl" className="w-96">
            <p className="font-medium">{template.title}</p>
            {template.category && <Badge variant={categoryBadge(template.category)}>{template.category}</Badge>}
            <StoredRichHtml className="prose mt-2 max-h-64 overflow-auto text-sm" html={template.content} pictures={pictures} />
          </PopoverContent>
        </Popover>
        <Button size="sm" onClick={onChoose}>
          {text.templateChoose}
        </Button>
      </CardContent>
    </Card>
  );
}

function TemplateList({ editor, onChosen }: { editor: Editor; onChosen: () => void }) {
  const templates = listTemplates.useQuery(TEMPLATE_PICKER_QUERY, { staleTime: TEMPLATE_FRESH_MS });
  if (templates.isPending) return <p className="text-sm text-muted-foreground">{text.templatesLoading}</p>;
  if (failedRead(templates)) return <ReadFailed read={templates} title={text.templatesFailed} className="w-auto" />;
  const items = templates.data?.items ?? [];
  if (items.length === 0) return <p className="text-sm text-muted-foreground">{text.templatesEmpty}</p>;
  return (
    <div className="grid gap-3 sm:grid-cols-2">
      {items.map((template) => (
        <TemplateCard key={template.id} template={template} onChoose={() => insertTemplate(editor, template) && onChosen()} />
      ))}
    </div>
  );
}

export function TemplatePickerButton({ editor }: { editor: Editor }) {
  const [open, setOpen] = useState(false);
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <EditorButton tooltip={text.template} onClick={() => setOpen(true)}>
        <IconTemplate aria-hidden />
      </EditorButton>
      <DialogContent dir="rtl" className="sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>{text.templatesTitle}</DialogTitle>
          <DialogDescription>{text.templatesDescription}</DialogDescription>
        </DialogHeader>
        {open && <TemplateList editor={editor} onChosen={() => setOpen(false)} />}
      </DialogContent>
    </Dialog>
  );
}
