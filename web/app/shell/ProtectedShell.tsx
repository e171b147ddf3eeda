// Every signed-in page sits inside this one element, so that they share one chat socket, one
// audio player and one call state once those hosts join it around the outlet.
import type { ReactNode } from 'react';
import { Outlet } from 'react-router';
import { CallHost, useCallFrameHandler } from '../calls/host/CallHost';
import { AudioHost } from '../chat/audio/AudioHost';
import { ChatSocketProvider } from '../chat/socket/ChatSocketProvider';
import { AuthGuard } from '../routes/guards';

function LiveHosts({ children }: { children: ReactNode }) {
  const onCallFrame = useCallFrameHandler();
  return (
    <ChatSocketProvider onCallFrame={onCallFrame}>
      {children}
      <CallHost />
    </ChatSocketProvider>
  );
}

export function ProtectedShell() {
  return (
    <AuthGuard kind="protected">
      <LiveHosts>
        <AudioHost>
          <Outlet />
        </AudioHost>
      </LiveHosts>
    </AuthGuard>
  );
}
