// The form pane of the compose page and the draft editor.
import { IconX } from '@tabler/icons-react';
import { useState, type KeyboardEvent } from 'react';
import { Badge } from '../../kit/badge';
import { Input } from '../../kit/input';
import { Label } from '../../kit/label';
import type { PickerOption } from '../../people/picker-options';
import { AttachmentsSection } from './AttachmentsSection';
import { EncryptionSection } from './EncryptionSection';
import { composeMessages as text } from './messages';
import { RecipientField } from './RecipientFields';
import type { ComposeForm } from './use-compose-form';

const submitsForm = (event: KeyboardEvent) => event.key === 'Enter' && !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey && !event.nativeEvent.isComposing;

function TagsField({ tags, onChange, disabled }: { tags: string[]; onChange: (tags: string[]) => void; disabled?: boolean }) {
  const [entry, setEntry] = useState('');
  return (
    <div className="flex flex-col gap-1">
      <Label htmlFor="compose-tags">{text.tags}</Label>
      <Input
        id="compose-tags"
        value={entry}
        disabled={disabled}
        placeholder={text.tagPlaceholder}
        className="text-ellipsis"
        onChange={(event) => setEntry(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
          event.preventDefault();
          const tag = entry.trim();
          if (tag && !tags.includes(tag)) onChange([...tags, tag]);
          setEntry('');
        }}
      />
      {tags.length > 0 && (
        <div className="flex flex-wrap gap-1">
          {tags.map((tag) => (
            <Badge key={tag} variant="secondary" className="max-w-full gap-1">
              <span className="truncate">{tag}</span>
              <button type="button" aria-label={text.removeTag(tag)} onClick={() => onChange(tags.filter((other) => other !== tag))}>
                <IconX className="size-3" aria-hidden="true" />
              </button>
            </Badge>
          ))}
        </div>
      )}
    </div>
  );
}

interface ComposeFieldsProps {
  form: ComposeForm;
  options: { users: PickerOption[]; groups: PickerOption[] };
  onSubmit: () => void;
  withEncryption: boolean;
  disabled?: boolean;
}

export function ComposeFields({ form, options, onSubmit, withEncryption, disabled }: ComposeFieldsProps) {
  const field = { recipients: form.recipients, onChange: form.setRecipient, options, disabled };
  return (
    <form
      id="compose-form"
      className="flex flex-col gap-4 p-4"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <div className="flex flex-col gap-1">
        <Label htmlFor="compose-subject">{text.subject}</Label>
        <Input
          id="compose-subject"
          value={form.subject}
          disabled={disabled}
          placeholder={text.subjectPlaceholder}
          aria-invalid={!!form.errors.subject}
          onChange={(event) => form.setSubject(event.target.value)}
          onKeyDown={(event) => {
            if (!submitsForm(event)) return;
            event.preventDefault();
            onSubmit();
          }}
        />
        {form.errors.subject && (
          <p role="alert" className="text-xs text-destructive">
            {form.errors.subject}
          </p>
        )}
      </div>
      <RecipientField id="compose-to" kind="to" label={text.to} placeholder={text.toPlaceholder} error={form.errors.to} {...field} />
      <RecipientField id="compose-cc" kind="cc" label={text.cc} placeholder={text.ccPlaceholder} {...field} />
      <RecipientField id="compose-bcc" kind="bcc" label={text.bcc} placeholder={text.bccPlaceholder} {...field} />
      <div className="flex flex-col gap-1">
        <Label>{text.attachments}</Label>
        <AttachmentsSection items={form.attachments} change={form.changeAttachments} disabled={disabled} />
      </div>
      <TagsField tags={form.tags} onChange={form.setTags} disabled={disabled} />
      {withEncryption && (
        <EncryptionSection
          wording="compose"
          state={form.encryption}
          onChange={(next) => {
            form.setEncryption(next);
            if (next.enabled !== form.encryption.enabled) form.changed();
          }}
        />
      )}
    </form>
  );
}
