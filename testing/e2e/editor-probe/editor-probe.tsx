// A page that mounts the editor kit alone, with the application's boot, sign-in and providers, so
// a test can type into it and read back the HTML it hands out.
import { QueryClientProvider } from '@tanstack/react-query';
import { createRoot } from 'react-dom/client';
import { Toaster } from 'sonner';
import { bootMainWindow, prepareMainModule } from '../../../web/app/boot/boot.ts';
import { queryClient } from '../../../web/app/boot/query-client.ts';
import { SimpleEditor } from '../../../web/app/editor/SimpleEditor.tsx';
import { EmojiConfigProvider } from '../../../web/app/emoji/EmojiConfigProvider.tsx';
import { mailPictures } from '../../../web/app/mail/mail-pictures.ts';
import { setActiveServerId } from '../../../web/app/organizations/organization-store.ts';
import { discoverRuntimeConfig } from '../../../web/app/runtime/discovery.ts';
import { applyTenantConfiguration } from '../../../web/app/runtime/runtime-config.ts';
import { configureApiClientFor } from '../../../web/app/session/api-client-config.ts';
import { useAuth, type AuthContextValue } from '../../../web/app/session/auth-context.ts';
import { AuthProvider } from '../../../web/app/session/AuthProvider.tsx';

prepareMainModule();

let auth: AuthContextValue | null = null;
let read: (() => string) | null = null;
let replace: ((html: string) => void) | null = null;
let updates = 0;

const probe = {
  async signIn(domain: string, userName: string, password: string) {
    const config = await discoverRuntimeConfig(domain);
    if (!config || !applyTenantConfiguration(domain, config)) throw new Error(`no configuration for ${domain}`);
    await setActiveServerId(domain);
    configureApiClientFor(config);
    await auth?.login(userName, password);
  },
  html: () => read?.() ?? null,
  setHtml: (html: string) => replace?.(html),
  updates: () => updates,
};

declare global {
  interface Window {
    editorProbe?: typeof probe;
  }
}

function Probe() {
  auth = useAuth();
  return (
    <SimpleEditor
      pictures={mailPictures}
      initialContent=""
      getContent={(handle) => {
        read = handle;
        window.editorProbe = probe;
      }}
      setContent={(handle) => {
        replace = handle;
      }}
      onUpdate={() => {
        updates += 1;
      }}
    />
  );
}

void bootMainWindow(() => {
  const root = document.getElementById('root');
  if (!root) return;
  createRoot(root).render(
    <AuthProvider>
      <QueryClientProvider client={queryClient}>
        <EmojiConfigProvider theme="apple">
          <Toaster position="bottom-left" dir="rtl" />
          <Probe />
        </EmojiConfigProvider>
      </QueryClientProvider>
    </AuthProvider>,
  );
});
