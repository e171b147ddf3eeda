// "/auth/server-setup": connect to an organisation by its host name. In the desktop host, with
// an organisation already known, a link leads back to the sign-in page.
import { useCallback } from 'react';
import { useNavigate } from 'react-router';
import { AuthEntrance } from '../auth-pages/AuthEntrance';
import { Button } from '../kit/button';
import { activeServerProfile, listServerProfiles, restoreSession, setActiveServerId } from '../organizations/organization-store';
import { setDocumentTitle } from '../runtime/document-title';
import { isDesktopHost } from '../runtime/environment';
import { applyTenantConfiguration, isRuntimeConfigured } from '../runtime/runtime-config';
import { configureApiClientFor } from '../session/api-client-config';
import { PANEL_PATH, SIGN_IN_PATH } from '../session/auth-guard';
import { orgScreenMessages as text } from './messages';
import { ServerWizard } from './ServerWizard';

// Without a configuration set up, the active (or first) organisation is taken into use first.
function takeKnownOrganizationIntoUse(): void {
  if (isRuntimeConfigured()) return;
  const profile = activeServerProfile() ?? listServerProfiles()[0];
  if (!profile || !applyTenantConfiguration(profile.domain, profile.runtimeConfig)) return;
  // A refusal is logged; the sign-in that follows sets the active organisation on the host.
  setActiveServerId(profile.id).catch(() => undefined);
  configureApiClientFor(profile.runtimeConfig);
  setDocumentTitle(profile.runtimeConfig);
  restoreSession(profile.id);
}

export default function ServerSetupPage() {
  const navigate = useNavigate();
  const finished = useCallback(() => navigate(PANEL_PATH, { replace: true }), [navigate]);
  const showBack = isDesktopHost() && (isRuntimeConfigured() || listServerProfiles().length > 0);

  return (
    <div dir="rtl" className="flex flex-col gap-6">
      <ServerWizard title={text.setupTitle} onFinished={finished} />
      {showBack && (
        <AuthEntrance delayMs={400} className="flex justify-center">
          <Button
            variant="link"
            onClick={() => {
              takeKnownOrganizationIntoUse();
              void navigate(SIGN_IN_PATH, { replace: true });
            }}
          >
            {text.backToSignIn}
          </Button>
        </AuthEntrance>
      )}
    </div>
  );
}
