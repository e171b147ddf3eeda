import { describe, expect, it } from 'vitest';
import { IPC_EVENTS } from '../../app/contracts/notifications/window-messages';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import { ToastWindowRenderer } from './toast-window-renderer';

function hostWithWindows(labels: string[]) {
  const host = createFakeHostBridge({
    'plugin:window|get_all_windows': () => [...labels],
    'plugin:window|destroy': (args) => void labels.splice(labels.indexOf(String(args?.label)), 1),
    'plugin:webview|create_webview_window': (args) => void labels.push(String(args?.label)),
  });
  return { host, renderer: new ToastWindowRenderer(host, () => 'dark') };
}

describe('toast window renderer', () => {
  it('closes a toast window left over, then asks for a hidden, borderless, unfocused one at the corner and theme', async () => {
    const { host, renderer } = hostWithWindows(['main', 'notification-service', 'qiro-toast']);
    await renderer.create('top-right');
    const [, destroy, create] = host.calls;
    expect(destroy).toEqual({ command: 'plugin:window|destroy', args: { label: 'qiro-toast' } });
    expect(create?.args).toMatchObject({
      label: 'qiro-toast',
      url: 'notification.html?position=top-right&theme=dark',
      title: 'QiroDesk',
      width: 400,
      height: 160,
      decorations: false,
      transparent: true,
      alwaysOnTop: true,
      skipTaskbar: true,
      focus: false,
      visible: false,
    });
  });

  it('sends to the toast window only while it exists', async () => {
    const { host, renderer } = hostWithWindows(['notification-service']);
    await expect(renderer.send({ version: 1, type: 'clear' })).rejects.toThrow('Toast renderer window is unavailable');
    await renderer.create('bottom-right');
    await renderer.send({ version: 1, type: 'clear' });
    expect(host.emitted).toEqual([{ label: 'qiro-toast', event: IPC_EVENTS.serviceToRenderer, payload: { version: 1, type: 'clear' } }]);
    await renderer.destroy();
    await renderer.destroy();
    expect(host.calls.filter((call) => call.command === 'plugin:window|destroy')).toHaveLength(1);
  });
});
