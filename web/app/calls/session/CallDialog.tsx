// The call's window in the page: its title, the outgoing status, and the stage.
import { IconPictureInPictureOn } from '@tabler/icons-react';
import { useAtomValue } from 'jotai';
import { TextShimmer } from '../../kit/text-shimmer';
import { useConversationById } from '../host/people';
import { ringProgressAtom, type ActiveCall } from '../atoms';
import { useRingbackSound } from '../audio/ringback';
import { callMessages } from '../messages';
import { usePipSurface } from '../pip/use-pip-surface';
import { useCallRoom, useRoomSnapshot } from '../room/LiveRoomProvider';
import { CallStage } from '../stage/CallStage';
import { outgoingCallStatus, RINGBACK_STATUSES } from './outgoing-status';

export function CallDialog({ call, onLeave }: { call: ActiveCall; onLeave(): void }) {
  const { state } = useCallRoom();
  const snapshot = useRoomSnapshot();
  const progress = useAtomValue(ringProgressAtom);
  const conversation = useConversationById(call.conversationId);
  const remoteCount = snapshot.participants.filter((participant) => !participant.isLocal).length;
  const status = outgoingCallStatus(
    state.status,
    remoteCount,
    call.outgoing,
    progress.filter((entry) => entry.liveRoomId === call.liveRoomId),
  );
  useRingbackSound(call.outgoing && status !== null && RINGBACK_STATUSES.has(status));
  const canModerate = conversation?.membership?.role === 'admin';
  const title = call.conversationName ?? callMessages.call;
  const statusText = status ? callMessages.status[status] : null;
  const pip = usePipSurface({ liveRoomId: call.liveRoomId, title, status: statusText, onExpand: () => undefined, onLeave });

  // The surface keeps its place in the tree whether or not the stage shows, so that the desktop
  // window's controller lives on across the switch.
  return (
    <>
      {pip.portal}
      {!pip.isOpen && (
        <div role="dialog" aria-modal="true" aria-label={title} data-testid="call-dialog" data-live-room={call.liveRoomId} className="fixed inset-0 z-50">
          <div aria-hidden className="absolute inset-0 bg-black/40" />
          <div className="call-stage-surface absolute inset-0 flex flex-col overflow-hidden sm:inset-6 sm:rounded-2xl sm:border sm:border-[var(--call-stage-hairline)] sm:shadow-2xl">
            <header className="relative flex h-12 shrink-0 items-center px-4">
              <h2 className="truncate font-semibold">{title}</h2>
              {status && (
                <span className="absolute left-1/2 -translate-x-1/2 text-sm" data-testid="call-status">
                  <TextShimmer>{callMessages.status[status]}</TextShimmer>
                </span>
              )}
              {pip.popOut && (
                <button
                  type="button"
                  aria-label={callMessages.popOut}
                  title={callMessages.popOut}
                  onClick={pip.popOut}
                  className="ms-auto grid size-9 place-items-center rounded-full hover:bg-[var(--call-stage-plate)]"
                >
                  <IconPictureInPictureOn aria-hidden className="size-5" />
                </button>
              )}
            </header>
            <CallStage onLeave={onLeave} canModerate={canModerate} liveRoomId={call.liveRoomId} />
          </div>
        </div>
      )}
    </>
  );
}
