// The sign-out's part at the service. A renewal under way is replacing the token: the sign-out
// goes with the session it brings (its wait ends on its own), so what the client holds or is
// about to hold ends at the service, not only in storage. Sessions set aside earlier whose end
// the service did not take then are tried again, without holding the sign-out up.
import { loggableError } from '../api/loggable-error';
import { RefreshOverdueError, refreshUnderWaySettled } from '../api/refresh';
import { signOut } from './auth-endpoints';
import { endSupersededSessions } from './superseded-sessions';

export async function endSessionAtService(): Promise<void> {
  await refreshUnderWaySettled();
  try {
    await signOut.request();
  } catch (error) {
    // Refused for the token being replaced, by a renewal that outlasted the request's wait (one
    // of another window, say): once that renewal is over, once more with what it brought.
    if (!(error instanceof RefreshOverdueError)) {
      console.error('Logout API error:', loggableError(error));
    } else {
      await refreshUnderWaySettled();
      await signOut.request().catch((again: unknown) => console.error('Logout API error:', loggableError(again)));
    }
  }
  void endSupersededSessions();
}
