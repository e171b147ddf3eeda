// The signatures page (/account/signatures). Its signatures live in the page only, starting from
// samples; each change takes effect after a short fixed wait.
import { IconPlus, IconSignature } from '@tabler/icons-react';
import { useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { SimpleEditor } from '../../editor/SimpleEditor';
import { StoredRichHtml } from '../../editor/StoredRichHtml';
import { mailPictures } from '../mail-pictures';
import { formatFaDate, formatFaRelative } from '../../format/dates';
import { Badge } from '../../kit/badge';
import { Button } from '../../kit/button';
import { Card } from '../../kit/card';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { Input } from '../../kit/input';
import { Label } from '../../kit/label';
import { AccountPageLayout } from '../../profile/AccountPageLayout';
import { SettingsItemCard } from '../SettingsItemCard';
import { isBlankRichText } from '../templates/template-form';
import { signatureMessages as text } from './messages';
import { sampleSignatures, withCreated, withDefault, without, withUpdated, type Signature } from './signature-book';

const CHANGE_DELAY_MS = 800;
const DEFAULT_DELAY_MS = 400;

type Editing = { kind: 'create' } | { kind: 'edit'; signature: Signature };

function Preview({ html }: { html: string }) {
  return <StoredRichHtml className="prose max-h-24 overflow-hidden text-sm" html={html} pictures={mailPictures} />;
}

function SignatureDialog({ editing, onDone, onClose }: { editing: Editing; onDone: (name: string, content: string) => void; onClose: () => void }) {
  const existing = editing.kind === 'edit' ? editing.signature : null;
  const [name, setName] = useState(existing?.name ?? '');
  const read = useRef<(() => string) | null>(null);
  const submit = () => {
    if (!name.trim()) return void toast.error(text.nameRequired);
    const html = read.current?.() ?? null;
    if (editing.kind === 'create' && (html === null || isBlankRichText(html))) return void toast.error(text.contentRequired);
    onDone(name, html ?? existing?.content ?? '');
  };
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent dir="rtl" className="sm:max-w-2xl">
        <DialogHeader>
          <DialogTitle>{existing ? text.editTitle : text.create}</DialogTitle>
          <DialogDescription>{existing ? text.editDescription : text.createDescription}</DialogDescription>
        </DialogHeader>
        <div className="flex flex-col gap-1">
          <Label htmlFor="signature-name">{text.name}</Label>
          <Input id="signature-name" value={name} placeholder={text.namePlaceholder} onChange={(event) => setName(event.target.value)} />
        </div>
        <p className="text-sm font-medium">{text.content}</p>
        <SimpleEditor pictures={mailPictures} initialContent={existing?.content ?? ''} getContent={(reader) => (read.current = reader)} />
        <DialogFooter>
          <Button type="button" variant="outline" onClick={onClose}>
            {text.cancel}
          </Button>
          <Button type="button" onClick={submit}>
            {existing ? text.saveChanges : text.createButton}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

function SignatureCard({ signature, onDefault, onEdit, onDelete }: { signature: Signature; onDefault: () => void; onEdit: () => void; onDelete: () => void }) {
  return (
    <SettingsItemCard
      testId="signature-card"
      icon={<IconSignature className="size-5 shrink-0" aria-hidden="true" />}
      title={signature.name}
      badge={signature.isDefault && <Badge>{text.isDefault}</Badge>}
      details={
        <>
          {signature.lastUsed && <p className="text-xs text-muted-foreground">{text.lastUsed(formatFaRelative(signature.lastUsed))}</p>}
          <p className="text-xs text-muted-foreground">{text.createdAt(formatFaDate(signature.createdAt))}</p>
        </>
      }
      menuLabel={text.menu(signature.name)}
      actions={[
        ...(signature.isDefault ? [] : [{ label: text.makeDefault, onSelect: onDefault }]),
        { label: text.edit, onSelect: onEdit },
        { label: text.delete, onSelect: onDelete, destructive: true },
      ]}
    >
      <Preview html={signature.content} />
    </SettingsItemCard>
  );
}

// Each change is applied to the list as it stands when its own wait ends.
function useDelayedChanges(setList: (change: (list: Signature[]) => Signature[]) => void) {
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const all = timers.current;
    return () => all.forEach(clearTimeout);
  }, []);
  return (delay: number, change: (list: Signature[]) => Signature[], done: string) => {
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setList(change);
      toast.success(done);
    }, delay);
    timers.current.add(timer);
  };
}

export default function SignaturesPage() {
  const [list, setList] = useState<Signature[]>(() => sampleSignatures());
  const [editing, setEditing] = useState<Editing | null>(null);
  const [deleting, setDeleting] = useState<Signature | null>(null);
  const later = useDelayedChanges(setList);

  const done = (name: string, content: string) => {
    const current = editing;
    setEditing(null);
    if (current?.kind === 'edit') later(CHANGE_DELAY_MS, (signatures) => withUpdated(signatures, current.signature.id, name, content), text.updated);
    else later(CHANGE_DELAY_MS, (signatures) => withCreated(signatures, name, content), text.created);
  };

  return (
    <AccountPageLayout
      headerActions={
        <Button type="button" onClick={() => setEditing({ kind: 'create' })}>
          <IconPlus aria-hidden="true" />
          {text.create}
        </Button>
      }
    >
      {list.length === 0 ? (
        <Card className="items-center gap-2 p-8 text-center">
          <IconSignature className="size-10 text-muted-foreground" aria-hidden="true" />
          <p className="font-bold">{text.emptyTitle}</p>
          <p className="text-sm text-muted-foreground">{text.emptyText}</p>
        </Card>
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {list.map((signature) => (
            <SignatureCard
              key={signature.id}
              signature={signature}
              onDefault={() => later(DEFAULT_DELAY_MS, (signatures) => withDefault(signatures, signature.id), text.defaultChanged)}
              onEdit={() => setEditing({ kind: 'edit', signature })}
              onDelete={() => setDeleting(signature)}
            />
          ))}
        </div>
      )}
      {editing && <SignatureDialog key={editing.kind === 'edit' ? editing.signature.id : 'new'} editing={editing} onDone={done} onClose={() => setEditing(null)} />}
      {deleting && (
        <Dialog open onOpenChange={(open) => !open && setDeleting(null)}>
          <DialogContent dir="rtl">
            <DialogHeader>
              <DialogTitle>{text.deleteTitle}</DialogTitle>
              <DialogDescription>{text.deleteDescription}</DialogDescription>
            </DialogHeader>
            <p className="font-medium">{deleting.name}</p>
            <Preview html={deleting.content} />
            <DialogFooter>
              <Button type="button" variant="outline" onClick={() => setDeleting(null)}>
                {text.cancel}
              </Button>
              <Button
                type="button"
                variant="destructive"
                onClick={() => {
                  const doomed = deleting.id;
                  setDeleting(null);
                  later(CHANGE_DELAY_MS, (signatures) => without(signatures, doomed), text.deleted);
                }}
              >
                {text.deleteButton}
              </Button>
            </DialogFooter>
          </DialogContent>
        </Dialog>
      )}
    </AccountPageLayout>
  );
}
