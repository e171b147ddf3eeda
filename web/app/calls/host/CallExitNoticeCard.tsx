// Why the call ended, when the person did not end it.
import { useAtom, useAtomValue, useSetAtom } from 'jotai';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { activeCallAtom, callExitNoticeAtom, callIntentAtom } from '../atoms';
import { primeCallJoinGesture } from '../audio/prime-gesture';
import { callMessages } from '../messages';

export function CallExitNoticeCard() {
  const [notice, setNotice] = useAtom(callExitNoticeAtom);
  const activeCall = useAtomValue(activeCallAtom);
  const setIntent = useSetAtom(callIntentAtom);
  if (!notice || activeCall) return null;
  const texts = callMessages.exit[notice.reason];
  const conversationId = notice.conversationId;
  return (
    <div
      role="alert"
      data-testid="call-exit-notice"
      className={cn(
        'fixed end-4 bottom-4 z-50 w-[min(24rem,calc(100vw-2rem))] rounded-xl border bg-background p-4 shadow-lg',
        notice.reason === 'removed' && 'border-destructive/40 bg-destructive/10 text-destructive',
      )}
    >
      <p className="font-semibold">{texts.title}</p>
      <p className="mt-1 text-sm">{texts.body}</p>
      <div className="mt-3 flex justify-end gap-2">
        {texts.action && conversationId && (
          <Button
            size="sm"
            onClick={() => {
              primeCallJoinGesture();
              setIntent({ conversationId, conversationName: notice.conversationName });
            }}
          >
            {texts.action}
          </Button>
        )}
        <Button size="sm" variant="outline" onClick={() => setNotice(null)}>
          {callMessages.ok}
        </Button>
      </div>
    </div>
  );
}
