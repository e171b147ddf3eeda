// The dialog that forwards messages into chosen conversations and to chosen people.
import { CheckIcon } from 'lucide-react';
import { useMemo, useState } from 'react';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { Input } from '../../kit/input';
import { toast } from '../../kit/toast/toaster';
import { usePeopleDirectory } from '../../people/people-directory';
import { ConversationAvatar } from '../list/ConversationAvatar';
import { searchPeople } from '../list/conversation-filter';
import { canSendMessages, conversationTypeLabel } from '../list/conversation-rules';
import { presentConversation, useConversationDirectory } from '../list/use-presentation';
import { chatListMessages as listText, chatPageMessages as text } from '../messages';
import { useCreateDm } from '../mutations';
import { useConversations } from '../queries';
import { useForwardWithNote } from './use-forward';

export function ForwardDialog({ messageIds, onClose, userId }: { messageIds: readonly string[] | null; onClose: () => void; userId: string }) {
  const { conversations, isLoading } = useConversations();
  const { directory } = useConversationDirectory();
  const { users } = usePeopleDirectory();
  const [query, setQuery] = useState('');
  const [chosen, setChosen] = useState<string[]>([]);
  const [people, setPeople] = useState<string[]>([]);
  const [note, setNote] = useState('');
  const [sending, setSending] = useState(false);
  const forward = useForwardWithNote();
  const createDm = useCreateDm();

  const needle = query.trim().toLowerCase();
  const rows = useMemo(
    () =>
      conversations
        .filter(canSendMessages)
        .map((conversation) => ({ conversation, ...presentConversation(conversation, userId, directory) }))
        .filter((row) => row.title.toLowerCase().includes(needle)),
    [conversations, userId, directory, needle],
  );
  const found = useMemo(() => searchPeople(users, query, userId, conversations).filter((person) => !person.isSelf), [users, query, userId, conversations]);
  const targets = chosen.length + people.length;
  const toggle = (list: string[], id: string) => (list.includes(id) ? list.filter((entry) => entry !== id) : [...list, id]);

  const submit = async () => {
    if (!messageIds || targets === 0 || sending) return;
    setSending(true);
    try {
      const targetIds = [...chosen];
      for (const personId of people) targetIds.push((await createDm.mutateAsync(personId)).id);
      const outcome = await forward({ sourceIds: [...messageIds], targetIds, note, userId });
      if (outcome.delivered.length === 1) toast.success(text.forwardedOne);
      else if (outcome.delivered.length > 1) toast.success(text.forwardedMany(String(outcome.delivered.length)));
      if (outcome.failed.length > 0) toast.error(text.forwardFailedCount(String(outcome.failed.length)));
      onClose();
    } catch {
      toast.error(text.forwardFailed);
    } finally {
      setSending(false);
    }
  };

  return (
    <Dialog open={messageIds !== null} onOpenChange={(open) => !open && onClose()}>
      <DialogContent data-slot="forward-dialog" className="flex max-h-[85vh] flex-col">
        <DialogHeader>
          <DialogTitle>{text.forwardTitle}</DialogTitle>
          <DialogDescription>{text.forwardDescription(String(messageIds?.length ?? 0))}</DialogDescription>
        </DialogHeader>
        <Input placeholder={text.forwardSearch} aria-label={text.forwardSearch} value={query} onChange={(event) => setQuery(event.target.value)} />
        <div className="min-h-0 flex-1 overflow-y-auto">
          {isLoading ? (
            <p className="p-3 text-sm text-muted-foreground">{text.loading}</p>
          ) : rows.length === 0 && found.length === 0 ? (
            <p className="p-3 text-sm text-muted-foreground">{needle ? text.nothingFoundSearch : text.nothingFound}</p>
          ) : (
            <ul className="flex flex-col">
              {rows.map(({ conversation, title, avatar }) => (
                <li key={conversation.id}>
                  <button
                    type="button"
                    role="checkbox"
                    aria-checked={chosen.includes(conversation.id)}
                    data-forward-target={conversation.id}
                    onClick={() => setChosen(toggle(chosen, conversation.id))}
                    className={cn('flex w-full items-center gap-2 rounded-md p-2 text-start hover:bg-accent', chosen.includes(conversation.id) && 'bg-accent')}
                  >
                    <ConversationAvatar conversation={conversation} identity={avatar} className="size-8" />
                    <span className="flex-1">
                      <span className="block text-sm font-medium">{title}</span>
                      <span className="block text-xs text-muted-foreground">{conversationTypeLabel(conversation.type)}</span>
                    </span>
                    {chosen.includes(conversation.id) && <CheckIcon className="size-4" />}
                  </button>
                </li>
              ))}
              {found.length > 0 && <li className="px-2 pt-3 text-xs font-medium text-muted-foreground" role="heading" aria-level={3}>{text.people}</li>}
              {found.map((person) => (
                <li key={person.id}>
                  <button
                    type="button"
                    role="checkbox"
                    aria-checked={people.includes(person.id)}
                    onClick={() => setPeople(toggle(people, person.id))}
                    className={cn('flex w-full items-center gap-2 rounded-md p-2 text-start hover:bg-accent', people.includes(person.id) && 'bg-accent')}
                  >
                    <span className="flex-1">
                      <span className="block text-sm font-medium">{person.fullName?.trim() || listText.someone}</span>
                      <span className="block text-xs text-muted-foreground">{text.startChat}</span>
                    </span>
                    {people.includes(person.id) && <CheckIcon className="size-4" />}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
        <Input
          placeholder={text.noteField}
          aria-label={text.noteField}
          value={note}
          onChange={(event) => setNote(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') {
              event.preventDefault();
              void submit();
            }
          }}
        />
        <DialogFooter>
          <Button variant="outline" onClick={onClose}>
            {text.cancel}
          </Button>
          <Button disabled={targets === 0 || sending} onClick={() => void submit()}>
            {targets > 1 ? text.sendTo(String(targets)) : text.send}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
