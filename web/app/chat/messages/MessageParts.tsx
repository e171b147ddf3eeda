// The smaller pieces of a message row: system rows, forward and reply headers, sending state,
// attachment tiles and the sticky-note card.
import { useQueryClient } from '@tanstack/react-query';
import { AlertCircleIcon, CheckIcon, ClockIcon, Loader2Icon, PhoneIcon, PhoneMissedIcon, PhoneOffIcon, PinIcon, PaperclipIcon } from 'lucide-react';
import { useTheme } from 'next-themes';
import { useState, type ReactNode } from 'react';
import type { ChatMessage } from '../../contracts/chat';
import { EmojiText } from '../../emoji/EmojiText';
import { formatFaClock } from '../../format/dates';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../kit/dropdown-menu';
import { outbox } from '../../outbox/outbox';
import { sanitizeRichHtml } from '../../rich-text/sanitize';
import { parseTodoBody } from '../../sticky-notes/note-text';
import { parseStickyNoteMessageContent, resolveStickyNoteMessageColors, stickyNoteMessagePreview } from '../../sticky-notes/chat-card';
import { isStickyNoteMessageContent } from '../../sticky-notes/chat-card';
import { getUploadControl } from '../composer/upload-controls';
import { phaseLabel, type UploadStatus } from '../composer/upload-phase';
import { messagePreview } from '../list/message-preview';
import { isEditedMessage } from '../message-rules';
import { discardFailedMessage, retryFailedMessage } from '../outbox-results';
import { chatPaneMessages as paneText, messageListMessages as text } from '../messages';
import { callSystemText } from './bubble-rules';

// Formatting a time is among the dearest parts of drawing a row, and rows mount again and again.
const clocks = new WeakMap<ChatMessage, string>();
function clockOf(message: ChatMessage): string {
  let clock = clocks.get(message);
  if (clock === undefined) {
    clock = formatFaClock(message.createdAt);
    clocks.set(message, clock);
  }
  return clock;
}

const CALL_ICONS: Record<string, typeof PhoneIcon> = { callStarted: PhoneIcon, callEnded: PhoneOffIcon, callMissed: PhoneMissedIcon, callDeclined: PhoneOffIcon };

export function SystemMessageRow({ message }: { message: ChatMessage }) {
  const Icon = CALL_ICONS[message.kind] ?? PhoneIcon;
  return (
    <div data-testid="system-message" data-kind={message.kind} data-message-id={message.id} className="flex justify-center py-1">
      <span className={cn('flex items-center gap-1.5 rounded-full bg-muted px-3 py-1 text-xs', message.kind === 'callMissed' && 'text-destructive')}>
        <Icon className="size-3.5" aria-hidden />
        {callSystemText(message.kind, message.systemPayload)}
        <span className="text-muted-foreground">{clockOf(message)}</span>
      </span>
    </div>
  );
}

const trimmed = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

export function forwardedName(origin: Record<string, unknown>, names: ReadonlyMap<string, string>): string {
  const user = origin.user as { fullName?: unknown } | undefined;
  return (
    trimmed(user?.fullName) ||
    trimmed(origin.name) ||
    (typeof origin.userId === 'string' ? trimmed(names.get(origin.userId)) : '') ||
    (typeof origin.senderId === 'string' ? trimmed(names.get(origin.senderId)) : '') ||
    text.someone
  );
}

export function ForwardedFrom({ origin, names }: { origin: Record<string, unknown>; names: ReadonlyMap<string, string> }) {
  return (
    <div data-slot="forwarded-from" className="text-xs text-sky-700 dark:text-sky-300">
      {text.forwardedFrom}
      {forwardedName(origin, names)}
    </div>
  );
}

// Reading a preview parses the replied body; the replied message is the same object while loaded.
const replyPreviews = new WeakMap<NonNullable<ChatMessage['replyTo']>, string>();
function replyPreviewOf(reply: NonNullable<ChatMessage['replyTo']>): string {
  let preview = replyPreviews.get(reply);
  if (preview === undefined) {
    preview = isStickyNoteMessageContent(reply.content) ? stickyNoteMessagePreview(reply.content) : messagePreview(reply);
    replyPreviews.set(reply, preview);
  }
  return preview;
}

export function ReplyQuote({ message, names, onClick }: { message: ChatMessage; names: ReadonlyMap<string, string>; onClick: () => void }) {
  const reply = message.replyTo;
  if (!reply) return null;
  return (
    <button type="button" data-slot="reply-quote" onClick={onClick} className="mb-1 flex w-full flex-col border-s-[3px] border-sky-500 ps-2 text-start text-xs">
      <span className="font-medium text-sky-700 dark:text-sky-300">{names.get(reply.senderId)?.trim() || text.someone}</span>
      <EmojiText as="span" className="max-w-60 truncate opacity-80" text={replyPreviewOf(reply)} />
    </button>
  );
}

function FailedMenu({ message, userId }: { message: ChatMessage; userId: string }) {
  const client = useQueryClient();
  const [busy, setBusy] = useState(false);
  const act = (work: () => Promise<void>) => {
    setBusy(true);
    void work().finally(() => setBusy(false));
  };
  const retry = () => act(() => retryFailedMessage(client, outbox, userId, message.id));
  const discard = () => act(() => discardFailedMessage(client, outbox, userId, message.id));
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" aria-label={text.sendFailed} disabled={busy} className="text-destructive">
          <AlertCircleIcon className="size-3.5" />
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent>
        <DropdownMenuItem onSelect={retry}>{text.retry}</DropdownMenuItem>
        <DropdownMenuItem variant="destructive" onSelect={discard}>
          {text.remove}
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

// The sent and read marks are drawn on nearly every own row: plain vectors, without an icon
// component's context and attribute building per row.
const MARK_ATTRS = { viewBox: '0 0 24 24', fill: 'none', stroke: 'currentColor', strokeWidth: 2, strokeLinecap: 'round', strokeLinejoin: 'round', 'aria-hidden': true } as const;
const SENT_MARK = (
  <svg data-slot="sent-mark" className="size-3.5" {...MARK_ATTRS}>
    <path d="M20 6 9 17l-5-5" />
  </svg>
);
const READ_MARK = (
  <svg data-slot="read-mark" className="size-3.5 text-sky-500" {...MARK_ATTRS}>
    <path d="M18 6 7 17l-5-5" />
    <path d="m22 10-7.5 7.5L13 16" />
  </svg>
);

function messageStatus(message: ChatMessage, userId: string, read: boolean): ReactNode {
  switch (message._status) {
    case 'pending':
      return <ClockIcon className="size-3.5" aria-label={text.queued} role="img" />;
    case 'sending':
      return <Loader2Icon className="size-3.5 animate-spin" aria-label={text.sending} role="img" />;
    case 'failed':
      return <FailedMenu message={message} userId={userId} />;
    default:
      return read ? READ_MARK : SENT_MARK;
  }
}

// Called, not mounted: rows mount by the dozen while scrolling, and this holds no state.
export function footerMeta(message: ChatMessage, own: boolean, userId: string, read: boolean): ReactNode {
  return (
    <span data-slot="message-meta" className="flex shrink-0 items-center gap-1 text-[0.7rem] opacity-70">
      {message.isPinned && <PinIcon className="size-3" aria-label={text.pinned} role="img" />}
      {isEditedMessage(message) && message._status !== 'failed' && <span>{text.edited}</span>}
      <span>{clockOf(message)}</span>
      {/* A failed reaction or pin on another's message is marked there too. */}
      {(own || message._status === 'failed') && messageStatus(message, userId, read)}
    </span>
  );
}

// Simple named tiles: previews and players are drawn elsewhere.
export function AttachmentTile({ attachment }: { attachment: ChatMessage['attachments'][number] }) {
  const localId = typeof attachment._localId === 'string' ? attachment._localId : null;
  const status = attachment._uploadStatus as UploadStatus | undefined;
  const control = localId ? getUploadControl(localId) : undefined;
  const url = typeof attachment.url === 'string' && /^(https?:|\/)/.test(attachment.url) ? attachment.url : null;
  return (
    <li data-slot="message-attachment" data-status={status ?? 'sent'} data-category={attachment.category} className="flex items-center gap-2 rounded-md bg-background/50 px-2 py-1 text-xs">
      <PaperclipIcon className="size-3.5 shrink-0" aria-hidden />
      {url && !status ? (
        <a href={url} target="_blank" rel="noopener noreferrer" className="truncate underline">
          {attachment.fileName}
        </a>
      ) : (
        <span className="truncate">{attachment.fileName}</span>
      )}
      {status && <span className="text-muted-foreground">{phaseLabel(status, Number(attachment._uploadProgress ?? 0))}</span>}
      {control && status === 'error' && (
        <Button size="sm" variant="outline" onClick={control.retry}>
          {paneText.retry}
        </Button>
      )}
      {control && (
        <Button size="sm" variant="ghost" onClick={control.cancel}>
          {paneText.cancelUpload}
        </Button>
      )}
    </li>
  );
}

export function StickyNoteMessageCard({ content, footer }: { content: string; footer: React.ReactNode }) {
  const { resolvedTheme } = useTheme();
  const card = parseStickyNoteMessageContent(content);
  if (!card) return null;
  const colors = resolveStickyNoteMessageColors(card, resolvedTheme === 'dark');
  const items = card.mode === 'todo' ? parseTodoBody(card.todoBody ?? '') : [];
  const done = items.filter((item) => item.done).length;
  return (
    <div data-slot="sticky-note-card" className="flex max-w-full flex-col overflow-hidden rounded-md shadow" style={{ width: card.width, height: card.height, background: colors.colorBody, color: colors.colorText }}>
      <div className="flex h-9 shrink-0 items-center px-3 font-medium" style={{ background: colors.colorHeader }}>
        {card.title.trim() || text.untitled}
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto overscroll-contain px-3 py-2 text-sm" dir="rtl" onWheel={(event) => event.currentTarget.scrollHeight > event.currentTarget.clientHeight && event.stopPropagation()}>
        {card.mode === 'todo' ? (
          items.length > 0 && (
            <>
              <div className="mb-2 flex items-center gap-2 text-xs">
                <div className="h-1 flex-1 rounded bg-current/20">
                  <div className="h-1 rounded bg-current opacity-60" style={{ width: `${(done / items.length) * 100}%` }} />
                </div>
                <span dir="ltr">{`${done}/${items.length}`}</span>
              </div>
              <ul className="flex flex-col gap-1">
                {items.map((item, index) => (
                  <li key={index} className={cn('flex items-center gap-2', item.done && 'line-through opacity-60')}>
                    <span className={cn('grid size-4 shrink-0 place-items-center rounded border border-current', item.done && 'bg-current')}>{item.done && <CheckIcon className="size-3 text-white" />}</span>
                    {item.text}
                  </li>
                ))}
              </ul>
            </>
          )
        ) : (
          <div className="message-body" dangerouslySetInnerHTML={{ __html: sanitizeRichHtml(card.bodyHtml) }} />
        )}
      </div>
      <div className="flex shrink-0 items-center justify-between gap-2 px-2 pb-1">{footer}</div>
    </div>
  );
}
