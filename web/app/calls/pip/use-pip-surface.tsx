// Where the call is shown while the person works elsewhere, and what the call dialog renders
// for it: the desktop window's controller, the mini view in the browser's picture-in-picture
// window, or the docked card in the page.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { CallMini } from '../mini/CallMini';
import { focusMainWindow } from '../../../desktop/focus-main-window';
import { pipWindowOf } from './pip-window';
import { PipRelayController } from './PipRelayController';
import { pipSurfaceKind, type PipSurfaceKind } from './surface-kind';
import { hostBridge } from '../../../desktop/host-bridge';
import { useDocumentPip } from './use-document-pip';
import { PortalContainerContext } from '../../kit/portal-container';

export interface PipSurfaceOptions {
  liveRoomId: string | null;
  title: string;
  status: string | null;
  onExpand(): void;
  onLeave(): void;
}

export interface PipSurface {
  surface: PipSurfaceKind;
  isOpen: boolean;
  popOut?: () => void;
  portal: ReactNode;
}

export function usePipSurface({ liveRoomId, title, status, onExpand, onLeave }: PipSurfaceOptions): PipSurface {
  const [surface] = useState(() => pipSurfaceKind());
  const [manual, setManual] = useState(false);
  const [fallback, setFallback] = useState(false);
  const [relayOpen, setRelayOpen] = useState(false);
  const documentPip = useDocumentPip(surface === 'document-pip');

  const open = useCallback(async () => {
    if (surface === 'document-pip') {
      if (!(await documentPip.open())) setFallback(true);
    } else if (surface === 'relay-window') setRelayOpen(true);
    else setFallback(true);
  }, [surface, documentPip]);

  const popOut = useCallback(() => {
    setManual(true);
    void open();
  }, [open]);

  const latestOpen = useRef(open);
  latestOpen.current = open;
  useEffect(() => {
    // The relay's own poll notices a hidden main window.
    if (surface === 'relay-window') return;
    const onVisibility = () => {
      if (document.visibilityState === 'hidden') void latestOpen.current();
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => document.removeEventListener('visibilitychange', onVisibility);
  }, [surface]);

  const expand = useCallback(() => {
    setManual(false);
    setFallback(false);
    if (surface === 'document-pip') documentPip.close();
    if (surface === 'relay-window') {
      setRelayOpen(false);
      const bridge = hostBridge();
      if (bridge && liveRoomId) void pipWindowOf(bridge).end(liveRoomId);
      void focusMainWindow();
    }
    onExpand();
  }, [surface, documentPip, liveRoomId, onExpand]);

  const isOpen =
    surface === 'document-pip' ? manual || documentPip.pipWindow !== null || fallback : surface === 'relay-window' ? relayOpen || manual : manual || fallback;

  let portal: ReactNode = null;
  if (surface === 'relay-window' && liveRoomId) {
    portal = (
      <PipRelayController
        liveRoomId={liveRoomId}
        title={title}
        status={status}
        onExpand={expand}
        onLeave={onLeave}
        onOpenChange={setRelayOpen}
        manualOpen={manual}
        onManualFailed={() => setManual(false)}
      />
    );
  } else if (surface === 'document-pip' && documentPip.pipWindow) {
    const body = documentPip.pipWindow.document.body;
    portal = createPortal(
      <PortalContainerContext.Provider value={body}>
        <CallMini title={title} status={status} onExpand={expand} onLeave={onLeave} chrome="pip" />
      </PortalContainerContext.Provider>,
      body,
    );
  } else if (manual || fallback) {
    portal = <CallMini title={title} status={status} onExpand={expand} onLeave={onLeave} chrome="docked" />;
  }

  return { surface, isOpen, ...(liveRoomId ? { popOut } : {}), portal };
}
