// A page beside the built application, on its origin and so with its storage, that starts the
// main module's API client exactly as the main page does and lets a test make requests with it.
import { defineEndpoint } from '../../../web/app/api/endpoints.ts';
import { prepareMainModule } from '../../../web/app/boot/boot.ts';
import { profileSchema } from '../../../web/app/contracts/auth.ts';
import { readStoredSession } from '../../../web/app/session/session-store.ts';

const getMe = defineEndpoint({ operation: 'getMe', method: 'GET', path: '/v1/me', answer: profileSchema });

prepareMainModule();

const probe = {
  me: () => getMe.request(),
  session: () => readStoredSession(),
};

declare global {
  interface Window {
    probe?: typeof probe;
  }
}
window.probe = probe;
