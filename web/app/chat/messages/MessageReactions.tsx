// The reactions under a message: one pill per emoji, and on a right click everyone who reacted.
import { useRef, useState, type RefObject } from 'react';
import type { ChatReaction } from '../../contracts/chat';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import { toPersianDigits } from '../../format/digits';
import { cn } from '../../kit/cn';
import { Popover, PopoverAnchor, PopoverContent } from '../../kit/popover';
import { aggregateReactions } from '../message-rules';
import { messageListMessages as text } from '../messages';
import { MAX_FACE_PILL, reactorName, reactorSummary } from './bubble-rules';
import { registerReactionRow } from './reaction-flight';

interface Props {
  messageId: string;
  reactions: readonly ChatReaction[];
  userId: string;
  names: ReadonlyMap<string, string>;
  onReact?: (emoji: string) => void;
}

// Everyone who reacted, built only while it is open: most rows never open it.
function ReactorsPopover({ row, reactions, userId, names, onClose }: Omit<Props, 'messageId' | 'onReact'> & { row: RefObject<HTMLDivElement | null>; onClose(): void }) {
  const everyone = [...reactions.filter((reaction) => reaction.userId === userId), ...reactions.filter((reaction) => reaction.userId !== userId)];
  return (
    <Popover open onOpenChange={(open) => !open && onClose()}>
      <PopoverAnchor virtualRef={row} />
      <PopoverContent className="w-56 p-2" aria-label={text.reactors}>
        <div className="mb-1 text-xs font-medium">{text.reactors}</div>
        <ul className="max-h-52 overflow-y-auto">
          {everyone.map((reaction) => (
            <li key={reaction.userId} className="flex items-center gap-2 py-1 text-sm">
              <EntityAvatar seed={reaction.userId} className="size-6" presenceMode="hidden" />
              <span className="flex-1 truncate">{reactorName(reaction.userId, userId, names)}</span>
              <span>{reaction.emoji}</span>
            </li>
          ))}
        </ul>
      </PopoverContent>
    </Popover>
  );
}

export function MessageReactions({ messageId, reactions, userId, names, onReact }: Props) {
  const [listOpen, setListOpen] = useState(false);
  const row = useRef<HTMLDivElement | null>(null);
  if (reactions.length === 0) return null;
  const aggregated = aggregateReactions(reactions, userId);
  return (
    <>
      <div
        ref={(element) => {
          row.current = element;
          registerReactionRow(messageId, element);
        }}
        data-slot="message-reactions"
        className="flex flex-wrap gap-1"
      >
        {aggregated.map((reaction) => (
          <button
            key={reaction.emoji}
            type="button"
            data-emoji={reaction.emoji}
            data-reacted={reaction.reacted || undefined}
            aria-label={`${reaction.emoji} ${toPersianDigits(reaction.count)} — ${reactorSummary(reaction.users, userId, names)}`}
            className={cn('flex h-6 items-center gap-1 rounded-full border px-1.5 text-xs', reaction.reacted ? 'border-sky-400 bg-sky-100 dark:bg-sky-900/40' : 'bg-background/60')}
            onClick={(event) => {
              event.stopPropagation();
              onReact?.(reaction.emoji);
            }}
            onContextMenu={(event) => {
              event.preventDefault();
              event.stopPropagation();
              setListOpen(true);
            }}
          >
            <span className="text-base leading-4">{reaction.emoji}</span>
            {reaction.count <= MAX_FACE_PILL ? (
              <span className="flex -space-x-1.5 rtl:space-x-reverse">
                {reaction.users.map((id) => (
                  <EntityAvatar key={id} seed={id} className="size-4 ring-1 ring-background" presenceMode="hidden" />
                ))}
              </span>
            ) : (
              <span>{toPersianDigits(reaction.count)}</span>
            )}
          </button>
        ))}
      </div>
      {listOpen && <ReactorsPopover row={row} reactions={reactions} userId={userId} names={names} onClose={() => setListOpen(false)} />}
    </>
  );
}
