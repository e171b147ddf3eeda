// The service window of the toast check: it opens the real toast window through the
// application's own renderer and, once that page says it is ready, presents one chat card.
// Every message the toast page sends back is reported to the test.
import { IPC_EVENTS, parseIpcMessage } from '../../../web/app/contracts/notifications/window-messages';
import { testDisplayModel, testPreview } from '../../../web/app/contracts/notifications/notification-fixtures';
import { ToastWindowRenderer } from '../../../web/notifications/presenter/toast-window-renderer';

const host = window.__QIRO_HOST__!;
const report = (kind: string, data: unknown) => host.invoke('probe_report', { kind, data });

async function driveToast() {
  const renderer = new ToastWindowRenderer(host, () => 'light');
  await host.listen(IPC_EVENTS.rendererToService, (event) => {
    if (event.source !== 'qiro-toast') return;
    const message = parseIpcMessage('renderer-to-service', event.event, event.payload);
    void report('toast-message', message);
    if (message.type !== 'ready') return;
    void renderer.send({
      version: 1,
      type: 'present',
      presentationId: 'toast-check-1',
      model: testDisplayModel({
        organizationName: 'آکمه',
        preview: testPreview({ organizationName: 'آکمه', senderName: 'سارا', excerpt: 'سلام، جلسه ساعت ده شروع می‌شود', avatarUrl: undefined }),
      }),
    });
  });
  await renderer.create('bottom-right');
}

driveToast().catch((error: unknown) => report('toast-failed', String(error)));
