import { afterEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { createFakeHostBridge } from './host-bridge-fake';
import { triggerCrossOriginDownload } from './cross-origin-download';
import { downloadMessages as text } from './download-messages';

const SAVED = '/home/u/Downloads/QiroDesk/x.pdf';

function host(saveDownload: () => unknown) {
  const bridge = createFakeHostBridge({ save_download: saveDownload, open_downloaded_file: () => null });
  window.__QIRO_HOST__ = bridge;
  return bridge;
}

afterEach(() => {
  delete window.__QIRO_HOST__;
  vi.restoreAllMocks();
});

describe('a cross-origin download', () => {
  it('in a browser follows a link to the address and leaves nothing behind', async () => {
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this.href);
    });
    await triggerCrossOriginDownload('https://files.example/x?sig=1', 'x.pdf');
    expect(clicked).toEqual(['https://files.example/x?sig=1']);
    expect(document.querySelector('a')).toBeNull();
  });

  it('in the desktop host saves through the host and offers to open the saved file', async () => {
    const bridge = host(() => SAVED);
    const success = vi.spyOn(toast, 'success');
    await triggerCrossOriginDownload('https://files.example/x', 'x.pdf');
    const options = success.mock.calls[0]?.[1] as unknown as { description: string; action: { onClick: () => void } };
    expect([success.mock.calls[0]?.[0], options.description]).toEqual([text.finished, 'x.pdf']);
    options.action.onClick();
    expect(bridge.calls).toEqual([
      { command: 'save_download', args: { url: 'https://files.example/x', fileName: 'x.pdf' } },
      { command: 'open_downloaded_file', args: { path: SAVED } },
    ]);
  });

  it.each([
    ['the host’s error text', 'status 404', 'status 404'],
    ['an error’s message', new Error('disk full'), 'disk full'],
    ['the fixed text when there is none', '', text.failed],
  ])('reports a failed save with %s and does not reject', async (_, failure, description) => {
    host(() => {
      throw failure;
    });
    const error = vi.spyOn(toast, 'error');
    await expect(triggerCrossOriginDownload('https://files.example/x', 'x.pdf')).resolves.toBeUndefined();
    expect(error).toHaveBeenCalledWith(text.failed, expect.objectContaining({ description }));
  });
});
