// The main page with its real routes and call host, whose media room is the test service's
// stand-in (no media service exists here). A test starts a call as the chat's call button does.
import { getDefaultStore } from 'jotai';
import { createElement, StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from '../../../web/app/boot/AppRoot.tsx';
import { bootMainWindow, prepareMainModule } from '../../../web/app/boot/boot.ts';
import { queryClient } from '../../../web/app/boot/query-client.ts';
import { callIntentAtom } from '../../../web/app/calls/atoms.ts';
import { primeCallJoinGesture } from '../../../web/app/calls/audio/prime-gesture.ts';
import { CallRoomFactoryProvider } from '../../../web/app/calls/room/LiveRoomProvider.tsx';
import './probe.css';
import { PollingRoom } from './polling-room.ts';

prepareMainModule();

const callsProbe = {
  call(conversationId: string, conversationName: string | null) {
    primeCallJoinGesture();
    getDefaultStore().set(callIntentAtom, { conversationId, conversationName });
  },
  // Conversations a test made at the service reach the page's lists (and the roles in them).
  refresh: () => queryClient.invalidateQueries(),
};

declare global {
  interface Window {
    callsProbe?: typeof callsProbe;
  }
}
window.callsProbe = callsProbe;

void bootMainWindow(() => {
  const element = document.getElementById('root');
  if (!element) return;
  createRoot(element).render(
    createElement(StrictMode, null, createElement(CallRoomFactoryProvider, { value: () => new PollingRoom() }, createElement(AppRoot))),
  );
});
