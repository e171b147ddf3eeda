// A page in place of the chat and mail attachment views, on the service's origin: it boots as the
// main page does and mounts the application's providers, an attachment menu with the drive's
// save-to-my-space entry for the files a test offers, and the save dialog's host, so a test can
// save attachments into the drive through the real dialog and requests.
import { QueryClientProvider } from '@tanstack/react-query';
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { bootMainWindow, prepareMainModule } from '../../../web/app/boot/boot.ts';
import { queryClient } from '../../../web/app/boot/query-client.ts';
import type { SaveableFile } from '../../../web/app/drive/transfers/file-transfer-service.ts';
import { SaveToMySpaceMenuItem } from '../../../web/app/drive/transfers/save-to-my-space-action.tsx';
import { SaveToMySpaceHost } from '../../../web/app/drive/transfers/SaveToMySpaceHost.tsx';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from '../../../web/app/kit/dropdown-menu.tsx';
import { Toaster } from '../../../web/app/kit/toast/toaster.tsx';
import { useAuth, type AuthContextValue } from '../../../web/app/session/auth-context.ts';
import { AuthProvider } from '../../../web/app/session/AuthProvider.tsx';

prepareMainModule();

let auth: AuthContextValue | null = null;
let offer: (files: SaveableFile[]) => void = () => undefined;

function AttachmentMenu() {
  auth = useAuth();
  const [files, setFiles] = useState<SaveableFile[]>([]);
  offer = setFiles;
  return (
    <>
      <output id="who">{auth.loading ? 'loading' : (auth.user?.id ?? 'nobody')}</output>
      <DropdownMenu>
        <DropdownMenuTrigger>attachments</DropdownMenuTrigger>
        <DropdownMenuContent>
          <SaveToMySpaceMenuItem menu="dropdown" files={files} />
        </DropdownMenuContent>
      </DropdownMenu>
    </>
  );
}

const driveProbe = {
  login: (userName: string, password: string) => auth!.login(userName, password),
  offer: (files: SaveableFile[]) => offer(files),
};

declare global {
  interface Window {
    driveProbe?: typeof driveProbe;
  }
}
window.driveProbe = driveProbe;

void bootMainWindow(() => {
  const element = document.getElementById('root');
  if (!element) return;
  createRoot(element).render(
    <AuthProvider>
      <QueryClientProvider client={queryClient}>
        <Toaster />
        <AttachmentMenu />
        <SaveToMySpaceHost />
      </QueryClientProvider>
    </AuthProvider>,
  );
});
