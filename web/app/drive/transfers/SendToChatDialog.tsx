// Sending a drive file to one or more chat conversations, each with its own ticket.
import { failedRead, ReadFailed } from '../../api/read-failed';
import { useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { useConversations } from '../../chat/queries';
import { Button } from '../../kit/button';
import { Checkbox } from '../../kit/checkbox';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../../kit/dialog';
import { Label } from '../../kit/label';
import { Textarea } from '../../kit/textarea';
import { toast } from '../../kit/toast/toaster';
import { toPersianDigits } from '../../format/digits';
import type { DriveNode } from '../contracts';
import { OfflineTransferError, sendDriveFileToChat, type TransferPorts } from './file-transfer-service';
import { transferMessages as text } from './messages';

// Stands in for the chat's own conversation picker until the chat screens offer it.
function ConversationChoices({ chosen, onChange, disabled }: { chosen: string[]; onChange: (ids: string[]) => void; disabled: boolean }) {
  const listing = useConversations();
  const { conversations, isPending } = listing;
  const live = conversations.filter((conversation) => !conversation.deletedAt);
  const failed = failedRead(listing);
  if (isPending) return <p className="text-sm text-muted-foreground">{text.loading}</p>;
  if (failed) return <ReadFailed read={failed} title={text.conversationsFailed} className="w-auto" />;
  if (live.length === 0) return <p className="text-sm text-muted-foreground">{text.noConversations}</p>;
  return (
    <ul className="flex max-h-60 flex-col gap-1 overflow-auto rounded border p-2" aria-label={text.conversations}>
      {live.map((conversation) => {
        const name = conversation.name ?? conversation.peer?.fullName ?? '—';
        const checked = chosen.includes(conversation.id);
        return (
          <li key={conversation.id}>
            <Label className="flex items-center gap-2 py-1">
              <Checkbox checked={checked} disabled={disabled} onCheckedChange={() => onChange(checked ? chosen.filter((id) => id !== conversation.id) : [...chosen, conversation.id])} />
              {name}
            </Label>
          </li>
        );
      })}
    </ul>
  );
}

export function SendToChatDialog({ node, onOpenChange, ports }: { node: DriveNode | null; onOpenChange: (open: boolean) => void; ports?: Partial<TransferPorts> }) {
  const [chosen, setChosen] = useState<string[]>([]);
  const [caption, setCaption] = useState('');
  const [sending, setSending] = useState(false);
  const running = useRef(false);
  const navigate = useNavigate();

  const close = (open: boolean) => {
    if (running.current) return;
    if (!open) {
      setChosen([]);
      setCaption('');
    }
    onOpenChange(open);
  };

  const send = async () => {
    if (!node || chosen.length === 0 || running.current) return;
    running.current = true;
    setSending(true);
    try {
      const outcome = await sendDriveFileToChat(node, chosen, caption, ports);
      const delivered = outcome.delivered.length;
      if (delivered > 0) {
        const only = delivered === 1 ? outcome.delivered[0] : undefined;
        toast.success(text.sent, {
          description: text.sentTo(toPersianDigits(delivered)),
          ...(only ? { action: { label: text.viewConversation, onClick: () => void navigate(`/panel/chat/${encodeURIComponent(only)}`) } } : {}),
        });
      }
      if (outcome.failed.length > 0) toast.error(text.sendFailedFor(toPersianDigits(outcome.failed.length)));
      if (delivered > 0) {
        running.current = false;
        close(false);
      }
    } catch (error) {
      toast.error(error instanceof OfflineTransferError ? error.message : text.sendFailed);
    } finally {
      running.current = false;
      setSending(false);
    }
  };

  const label = sending ? text.sending : chosen.length > 1 ? text.sendMany(toPersianDigits(chosen.length)) : text.sendOne;
  return (
    <Dialog open={node !== null} onOpenChange={close}>
      <DialogContent showCloseButton={!sending} className="sm:max-w-md" onEscapeKeyDown={(event) => sending && event.preventDefault()} onInteractOutside={(event) => sending && event.preventDefault()}>
        <DialogHeader>
          <DialogTitle>{text.sendTitle}</DialogTitle>
          <DialogDescription>{node ? text.sendDescription(node.name) : ''}</DialogDescription>
        </DialogHeader>
        <ConversationChoices chosen={chosen} onChange={setChosen} disabled={sending} />
        <Label className="flex flex-col items-start gap-1">
          {text.caption}
          <Textarea value={caption} disabled={sending} placeholder={text.captionPlaceholder} onChange={(event) => setCaption(event.target.value)} />
        </Label>
        <DialogFooter>
          <Button variant="outline" disabled={sending} onClick={() => close(false)}>
            {text.cancel}
          </Button>
          <Button disabled={chosen.length === 0 || sending} onClick={() => void send()}>
            {label}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
