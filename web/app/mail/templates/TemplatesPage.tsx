// The templates page (/account/templates): the organisation's mail templates as cards, each
// edited in a dialog with the application's editor.
import { failedRead, ReadFailed } from '../../api/read-failed';
import { useQueryClient } from '@tanstack/react-query';
import { IconPlus, IconTemplate } from '@tabler/icons-react';
import { useRef, useState } from 'react';
import { toast } from 'sonner';
import { createTemplate, deleteTemplate, listTemplates, templateChangeOptions, updateTemplate, type Template } from '../../editor/editor-endpoints';
import { SimpleEditor } from '../../editor/SimpleEditor';
import { StoredRichHtml } from '../../editor/StoredRichHtml';
import { mailPictures } from '../mail-pictures';
import { TEMPLATE_PICKER_QUERY } from '../../editor/TemplatePicker';
import { formatFaDate } from '../../format/dates';
import { Badge } from '../../kit/badge';
import { Button } from '../../kit/button';
import { Card } from '../../kit/card';
import { ConfirmDialog } from '../../kit/confirm-dialog';
import { Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { Input } from '../../kit/input';
import { Label } from '../../kit/label';
import { Skeleton } from '../../kit/skeleton';
import { AccountPageLayout } from '../../profile/AccountPageLayout';
import { SettingsItemCard } from '../SettingsItemCard';
import { templatePageMessages as text } from './messages';
import { templateRequestOf } from './template-form';

const TEMPLATES_FRESH_MS = 300_000;

function TemplateDialog({ template, onClose }: { template: Template | null; onClose: () => void }) {
  const client = useQueryClient();
  const create = createTemplate.useMutation(templateChangeOptions(client));
  const update = updateTemplate.useMutation(templateChangeOptions(client));
  const [values, setValues] = useState({ title: template?.title ?? '', category: template?.category ?? '', description: template?.description ?? '' });
  const read = useRef<(() => string) | null>(null);
  const running = create.isPending || update.isPending;

  const submit = async () => {
    const checked = templateRequestOf(values, read.current?.() ?? '');
    if ('error' in checked) return void toast.error(checked.error);
    try {
      if (template) await update.mutateAsync({ templateId: template.id, data: checked.request });
      else await create.mutateAsync({ data: checked.request });
      toast.success(template ? text.updated : text.created);
      onClose();
    } catch {
      toast.error(text.saveFailed);
    }
  };
  const field = (name: keyof typeof values, label: string) => (
    <div className="flex flex-1 flex-col gap-1">
      <Label htmlFor={`template-${name}`}>{label}</Label>
      <Input id={`template-${name}`} value={values[name]} onChange={(event) => setValues({ ...values, [name]: event.target.value })} />
    </div>
  );
  return (
    <Dialog open onOpenChange={(open) => !open && !running && onClose()}>
      <DialogContent dir="rtl" className="sm:max-w-3xl">
        <DialogHeader>
          <DialogTitle>{template ? text.editTitle : text.newTemplate}</DialogTitle>
        </DialogHeader>
        <form
          className="flex flex-col gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            void submit();
          }}
        >
          {field('title', text.title)}
          <div className="flex gap-3">
            {field('category', text.category)}
            {field('description', text.description)}
          </div>
          <p className="text-sm font-medium">{text.content}</p>
          <SimpleEditor pictures={mailPictures} initialContent={template?.content ?? ''} getContent={(reader) => (read.current = reader)} />
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onClose} disabled={running}>
              {text.cancel}
            </Button>
            <Button type="submit" disabled={running}>
              {running ? text.saving : text.save}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

function TemplateCard({ template, onEdit, onDelete }: { template: Template; onEdit: () => void; onDelete: () => void }) {
  return (
    <SettingsItemCard
      testId="template-card"
      icon={<IconTemplate className="size-5 shrink-0" aria-hidden="true" />}
      title={template.title}
      badge={template.category && <Badge variant="outline">{template.category}</Badge>}
      details={
        <>
          {template.description && <p className="truncate text-xs text-muted-foreground">{template.description}</p>}
          <p className="text-xs text-muted-foreground">{text.createdAt(formatFaDate(template.createdAt))}</p>
        </>
      }
      menuLabel={text.menu(template.title)}
      actions={[
        { label: text.edit, onSelect: onEdit },
        { label: text.delete, onSelect: onDelete, destructive: true },
      ]}
    >
      <StoredRichHtml className="prose max-h-24 overflow-hidden text-sm" html={template.content} pictures={mailPictures} />
    </SettingsItemCard>
  );
}

export default function TemplatesPage() {
  const client = useQueryClient();
  const templates = listTemplates.useQuery(TEMPLATE_PICKER_QUERY, { staleTime: TEMPLATES_FRESH_MS });
  const remove = deleteTemplate.useMutation(templateChangeOptions(client));
  const [editing, setEditing] = useState<Template | null | 'new'>(null);
  const [deleting, setDeleting] = useState<Template | null>(null);
  const items = templates.data?.items ?? [];

  const confirmDelete = () => {
    const doomed = deleting;
    setDeleting(null);
    if (!doomed) return;
    remove.mutate({ templateId: doomed.id }, { onSuccess: () => toast.success(text.deleted), onError: () => toast.error(text.deleteFailed) });
  };

  let body;
  if (templates.isPending) {
    body = (
      <div className="grid gap-4 md:grid-cols-2">
        {[0, 1, 2, 3].map((index) => (
          <Skeleton key={index} className="h-40" />
        ))}
      </div>
    );
  } else if (failedRead(templates)) {
    body = <ReadFailed read={templates} title={text.loadFailed} className="w-auto" />;
  } else if (items.length === 0) {
    body = (
      <Card className="items-center gap-3 p-8 text-center">
        <IconTemplate className="size-10 text-muted-foreground" aria-hidden="true" />
        <p className="font-bold">{text.emptyTitle}</p>
        <p className="text-sm text-muted-foreground">{text.emptyText}</p>
        <Button type="button" onClick={() => setEditing('new')}>
          {text.createFirst}
        </Button>
      </Card>
    );
  } else {
    body = (
      <div className="grid gap-4 md:grid-cols-2">
        {items.map((template) => (
          <TemplateCard key={template.id} template={template} onEdit={() => setEditing(template)} onDelete={() => setDeleting(template)} />
        ))}
      </div>
    );
  }

  return (
    <AccountPageLayout
      headerActions={
        <Button type="button" onClick={() => setEditing('new')}>
          <IconPlus aria-hidden="true" />
          {text.newTemplate}
        </Button>
      }
    >
      {body}
      {editing !== null && <TemplateDialog template={editing === 'new' ? null : editing} onClose={() => setEditing(null)} />}
      <ConfirmDialog
        open={deleting !== null}
        title={text.deleteTitle}
        description={deleting ? text.deleteText(deleting.title) : ''}
        confirmLabel={text.delete}
        cancelLabel={text.cancel}
        busy={remove.isPending}
        onConfirm={confirmDelete}
        onClose={() => setDeleting(null)}
      />
    </AccountPageLayout>
  );
}
