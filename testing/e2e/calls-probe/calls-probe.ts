// The main page with its real routes and call host. No media service exists here: under the app's
// own adapter, the media library's room is a stand-in whose media goes straight to the other
// browsers of the test (`peer-transport.ts`). A test starts a call as the chat's call button does.
import { getDefaultStore } from 'jotai';
import { createElement, StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from '../../../web/app/boot/AppRoot.tsx';
import { bootMainWindow, prepareMainModule } from '../../../web/app/boot/boot.ts';
import { queryClient } from '../../../web/app/boot/query-client.ts';
import { callIntentAtom } from '../../../web/app/calls/atoms.ts';
import { primeCallJoinGesture } from '../../../web/app/calls/audio/prime-gesture.ts';
import type { Room } from 'livekit-client';
import { LiveKitCallRoom } from '../../../web/app/calls/room/livekit-room.ts';
import { CallRoomFactoryProvider } from '../../../web/app/calls/room/LiveRoomProvider.tsx';
import { StandInRoom } from '../../../web/app/calls/room/stand-in-room.ts';
import { isDesktopHost } from '../../../web/app/runtime/environment.ts';
import './probe.css';
import { PeerTransport } from './peer-transport.ts';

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

function standInCallRoom(): LiveKitCallRoom {
  const transport = new PeerTransport(isDesktopHost() ? 'pictures' : 'peers');
  const room = new StandInRoom(transport);
  transport.room = room;
  return new LiveKitCallRoom(room as unknown as Room);
}

void bootMainWindow(() => {
  const element = document.getElementById('root');
  if (!element) return;
  createRoot(element).render(
    createElement(StrictMode, null, createElement(CallRoomFactoryProvider, { value: standInCallRoom }, createElement(AppRoot))),
  );
});
