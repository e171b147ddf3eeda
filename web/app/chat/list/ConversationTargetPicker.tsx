// Choosing conversations to send something into: those the person may write in, by name.
import { failedRead, ReadFailed } from '../../api/read-failed';
import { CheckIcon } from 'lucide-react';
import { useMemo, useState } from 'react';
import { cn } from '../../kit/cn';
import { Input } from '../../kit/input';
import { chatListMessages as text } from '../messages';
import { useConversations } from '../queries';
import { ConversationAvatar } from './ConversationAvatar';
import { canSendMessages, conversationTypeLabel } from './conversation-rules';
import { presentConversation, useConversationDirectory } from './use-presentation';

export interface ConversationTargetPickerProps {
  selectedIds: readonly string[];
  onChange: (ids: string[]) => void;
  disabled?: boolean;
}

export function ConversationTargetPicker({ selectedIds, onChange, disabled = false }: ConversationTargetPickerProps) {
  const listing = useConversations();
  const { conversations, isLoading } = listing;
  const failed = failedRead(listing);
  const { userId, directory } = useConversationDirectory();
  const [query, setQuery] = useState('');
  const rows = useMemo(() => {
    const needle = query.trim().toLowerCase();
    return conversations
      .filter(canSendMessages)
      .map((conversation) => ({ conversation, ...presentConversation(conversation, userId, directory) }))
      .filter((row) => row.title.toLowerCase().includes(needle));
  }, [conversations, userId, directory, query]);

  const toggle = (id: string) => onChange(selectedIds.includes(id) ? selectedIds.filter((chosen) => chosen !== id) : [...selectedIds, id]);

  let body;
  if (isLoading) body = <p className="py-6 text-center text-sm text-muted-foreground">{text.loading}</p>;
  else if (failed) body = <ReadFailed read={failed} title={text.targetsFailed} className="w-auto" />;
  else if (rows.length === 0) body = <p className="py-6 text-center text-sm text-muted-foreground">{text.noConversationFound}</p>;
  else
    body = rows.map(({ conversation, title, avatar }) => {
      const chosen = selectedIds.includes(conversation.id);
      return (
        <button
          key={conversation.id}
          type="button"
          role="option"
          aria-selected={chosen}
          disabled={disabled}
          onClick={() => toggle(conversation.id)}
          className={cn('flex w-full items-center gap-2 rounded px-2 py-1.5 text-start hover:bg-accent', chosen && 'bg-primary/10')}
        >
          <ConversationAvatar conversation={conversation} identity={avatar} className="size-8" />
          <span className="flex min-w-0 flex-1 flex-col">
            <span className="truncate text-sm">{title}</span>
            <span className="text-xs text-muted-foreground">{conversationTypeLabel(conversation.type)}</span>
          </span>
          {chosen && <CheckIcon className="size-4 text-primary" />}
        </button>
      );
    });

  return (
    <div className="flex flex-col gap-2" dir="rtl">
      <Input value={query} disabled={disabled} placeholder={text.targetSearch} aria-label={text.targetSearch} onChange={(event) => setQuery(event.target.value)} />
      <div role="listbox" aria-multiselectable className="h-64 overflow-y-auto rounded-md border p-1">
        {body}
      </div>
    </div>
  );
}
