// Shown while a join runs; drawn above a running call, which it covers until the join ends.
import { useAtomValue } from 'jotai';
import { Button } from '../../kit/button';
import { TextShimmer } from '../../kit/text-shimmer';
import { callIntentAtom } from '../atoms';
import { callMessages } from '../messages';

export function CallJoiningOverlay({ onCancel }: { onCancel(): void }) {
  const intent = useAtomValue(callIntentAtom);
  if (!intent) return null;
  return (
    <div className="fixed inset-0 z-[60] grid place-items-center bg-black/50" data-testid="call-joining">
      <div className="call-stage-surface grid w-[min(22rem,calc(100vw-2rem))] justify-items-center gap-4 rounded-2xl border p-6 shadow-lg">
        <p className="text-lg font-semibold">{intent.conversationName ?? callMessages.call}</p>
        <TextShimmer className="text-sm">{callMessages.joining}</TextShimmer>
        <span role="status" className="sr-only">
          {callMessages.joiningAnnounced}
        </span>
        <Button variant="outline" onClick={onCancel}>
          {callMessages.cancel}
        </Button>
      </div>
    </div>
  );
}
