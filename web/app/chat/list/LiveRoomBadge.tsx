// How many people are in a conversation's running call.
import { toPersianDigits } from '../../format/digits';
import { chatListMessages as text } from '../messages';

export function LiveRoomBadge({ count }: { count: number }) {
  if (count <= 0) return null;
  const label = text.inCall(toPersianDigits(count));
  return (
    <span role="img" aria-label={label} title={label} data-slot="live-room-badge" className="inline-flex shrink-0 items-center gap-1 rounded-full bg-green-600 px-1.5 text-xs leading-5 text-white">
      <span className="size-1.5 rounded-full bg-white motion-safe:animate-pulse" aria-hidden="true" />
      <span aria-hidden="true">{toPersianDigits(count)}</span>
    </span>
  );
}
