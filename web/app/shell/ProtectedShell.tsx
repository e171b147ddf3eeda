// Every signed-in page sits inside this one element, so that they share one chat socket, one
// audio player and one call state once those hosts join it around the outlet.
import { Outlet } from 'react-router';
import { ChatSocketProvider } from '../chat/socket/ChatSocketProvider';
import { AuthGuard } from '../routes/guards';

export function ProtectedShell() {
  return (
    <AuthGuard kind="protected">
      <ChatSocketProvider>
        <Outlet />
      </ChatSocketProvider>
    </AuthGuard>
  );
}
