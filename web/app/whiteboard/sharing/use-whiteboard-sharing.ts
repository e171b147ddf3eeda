// One board page's sharing: the machine, its state for the dialog, and the failure toasts.
import { useEffect, useMemo, useSyncExternalStore } from 'react';
import { useNavigate } from 'react-router';
import { loggableError } from '../../api/loggable-error';
import { toast } from '../../kit/toast/toaster';
import { whiteboardMessages as text } from '../messages';
import { sharePorts } from './share-ports';
import { ShareAborted, WhiteboardSharing } from './whiteboard-sharing';

export type ShareRoad = 'chat' | 'mail';

function reportFailure(error: unknown): void {
  if (error instanceof ShareAborted) return;
  console.error('Whiteboard share failed:', loggableError(error));
  toast.error(text.shareFailed, { description: error instanceof Error && error.message ? error.message : text.tryAgain });
}

export function useWhiteboardSharing() {
  const navigate = useNavigate();
  const sharing = useMemo(() => new WhiteboardSharing(sharePorts(navigate)), [navigate]);
  const state = useSyncExternalStore(
    (listener) => sharing.subscribe(listener),
    () => sharing.state,
  );
  // Leaving the page ends what it started.
  useEffect(() => () => sharing.abort(), [sharing]);

  const share = (road: ShareRoad, exportPicture: () => Promise<File>) =>
    void (road === 'mail' ? sharing.toMail(exportPicture) : sharing.prepareChat(exportPicture)).catch(reportFailure);

  return {
    state,
    busy: state.activity !== null,
    share,
    sendToChat: (conversationId: string) => void sharing.sendToChat(conversationId).catch(reportFailure),
    dismiss: () => sharing.dismiss(),
  };
}

export type BoardSharing = ReturnType<typeof useWhiteboardSharing>;
