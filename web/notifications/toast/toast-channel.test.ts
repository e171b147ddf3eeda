import { describe, expect, it, vi } from 'vitest';
import { IPC_EVENTS } from '../../app/contracts/notifications/window-messages';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import { createToastChannel } from './toast-channel';

describe('toast window channel', () => {
  it('hands valid service messages on, answers an invalid one with an error and ignores other senders', async () => {
    const host = createFakeHostBridge();
    const received = vi.fn();
    await createToastChannel(host).listen(received);
    host.deliver(IPC_EVENTS.serviceToRenderer, { version: 1, type: 'clear' }, 'notification-service');
    host.deliver(IPC_EVENTS.serviceToRenderer, { version: 1, type: 'clear' }, 'main');
    host.deliver(IPC_EVENTS.serviceToRenderer, { version: 2, type: 'clear' }, 'notification-service');
    await Promise.resolve();
    expect(received.mock.calls).toEqual([[{ version: 1, type: 'clear' }]]);
    expect(host.emitted).toEqual([
      { label: 'notification-service', event: IPC_EVENTS.rendererToService, payload: { version: 1, type: 'error', code: 'unsupported-model' } },
    ]);
  });

  it('ignores a failed send', async () => {
    const host = createFakeHostBridge();
    host.failNext('no such window');
    expect(() => createToastChannel(host).send({ version: 1, type: 'ready' })).not.toThrow();
    await Promise.resolve();
    expect(host.emitted).toEqual([]);
  });
});
