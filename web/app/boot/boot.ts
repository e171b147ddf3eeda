// The main page's start. Module evaluation prepares the API client so that any request made
// during start already has base addresses; bootMainWindow then settles the organisation and
// draws. Inside the desktop host nothing is drawn before the organisation bootstrap has
// finished; in a browser the first drawing does not wait for discovery.
import { chatInstance, coreInstance, notificationInstance } from '../api/instances';
import { bootstrapDesktopOrganizations } from '../organizations/desktop-bootstrap';
import { activeServerId } from '../organizations/organization-store';
import { PRODUCT_NAME } from '../runtime/build-settings';
import { rediscoverRuntimeConfig } from '../runtime/discovery';
import { prefetchFirstPage } from '../routes/first-page';
import { setDocumentTitle } from '../runtime/document-title';
import { isDesktopHost } from '../runtime/environment';
import { currentRuntimeConfig, isRuntimeConfigured, type RuntimeConfig } from '../runtime/runtime-config';
import { configureApiClientFor } from '../session/api-client-config';
import { readStoredSession, setSessionOrganizationResolver } from '../session/session-store';
import { addClientIdentificationHeader } from './client-identification-header';
import { installExternalLinkInterceptor } from './external-links';

export function prepareMainModule(): void {
  for (const instance of [coreInstance, chatInstance, notificationInstance]) {
    instance.interceptors.request.use(addClientIdentificationHeader);
  }
  setSessionOrganizationResolver(isDesktopHost() ? activeServerId : null);
  configureApiClientFor(currentRuntimeConfig());
}

function useConfiguration(config: RuntimeConfig): void {
  setDocumentTitle(config);
  configureApiClientFor(config);
}

async function settleDesktopOrganization(): Promise<void> {
  const result = await bootstrapDesktopOrganizations().catch(() => null);
  if (result?.hasHost && isRuntimeConfigured()) useConfiguration(currentRuntimeConfig());
  else setDocumentTitle({ appEnvTitle: PRODUCT_NAME });
}

export interface BootResult {
  // Settles when a browser's background rediscovery has finished (at once in the desktop).
  rediscovery: Promise<void>;
  removeLinkInterceptor: () => void;
}

// The landing page's module, fetched while the start goes on. In the desktop it is guessed from
// what is stored before the bootstrap (the fetch overlaps the host's answers) and settled after.
function prefetchLandingPage(): void {
  prefetchFirstPage({
    path: location.pathname,
    search: location.search,
    runtimeConfigured: isRuntimeConfigured(),
    signedIn: readStoredSession()?.user != null,
  });
}

export async function bootMainWindow(draw: () => void): Promise<BootResult> {
  let rediscovery = Promise.resolve();
  if (isDesktopHost()) {
    prefetchLandingPage();
    await settleDesktopOrganization();
  } else {
    useConfiguration(currentRuntimeConfig());
    rediscovery = rediscoverRuntimeConfig().then((found) => {
      if (found) useConfiguration(found);
    });
  }
  prefetchLandingPage();
  const removeLinkInterceptor = installExternalLinkInterceptor();
  draw();
  return { rediscovery, removeLinkInterceptor };
}
