// Downloads a file from a short-lived address of another origin. The desktop host saves it into
// its download folder and reports progress as a toast; a browser saves it through a link. Never
// rejects for a failed download: callers report only a failure to obtain the address.
import { toast } from 'sonner';
import { downloadMessages as text } from './download-messages';
import { hostBridge } from './host-bridge';

const FINISHED_SHOWN_MS = 20_000;

function failureText(error: unknown): string {
  if (typeof error === 'string' && error) return error;
  if (error instanceof Error && error.message) return error.message;
  return text.failed;
}

export async function triggerCrossOriginDownload(url: string, fileName: string): Promise<void> {
  const bridge = hostBridge();
  if (!bridge) {
    // The file's answer names itself an attachment, so following the link saves it and the
    // application stays; the name is honoured where the address is the page's own origin.
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.rel = 'noopener';
    document.body.append(link);
    link.click();
    link.remove();
    return;
  }
  const id = toast.loading(text.downloading(fileName));
  try {
    const path = await bridge.invoke('save_download', { url, fileName });
    toast.success(text.finished, {
      id,
      description: fileName,
      duration: FINISHED_SHOWN_MS,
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
