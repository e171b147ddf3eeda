// Downloading a file from a short-lived address of another origin: in the desktop host the
// shell saves it into the downloads folder with a toast and an open action; in a browser a
// temporary link follows the address. Never rejects for a failed download.
import { toast } from '../app/kit/toast/toaster';
import { hostBridge } from './host-bridge';
import { downloadMessages as text } from './download-messages';

function failureText(error: unknown): string {
  if (typeof error === 'string' && error !== '') return error;
  if (error instanceof Error && error.message !== '') return error.message;
  return text.failed;
}

export async function triggerCrossOriginDownload(url: string, fileName: string): Promise<void> {
  const bridge = hostBridge();
  if (!bridge) {
    const link = document.createElement('a');
    link.href = url;
    link.rel = 'noopener';
    document.body.append(link);
    link.click();
    link.remove();
    return;
  }
  const id = toast.loading(text.downloading(fileName));
  try {
    const path = await bridge.invoke('save_download', { url, fileName });
    toast.success(text.done, {
      id,
      description: fileName,
      duration: 20_000,
      action: {
        label: text.open,
        onClick: () => {
          bridge.invoke('open_downloaded_file', { path }).catch((error: unknown) => toast.error(text.openFailed, { description: failureText(error) }));
        },
      },
    });
  } catch (error) {
    toast.error(text.failed, { id, description: failureText(error) });
  }
}
