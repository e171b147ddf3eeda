import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import type { ServiceToMainMessage } from '../../app/contracts/notifications/window-messages';
import { handshakeMessages, NotificationActionHandshake } from './notification-action-handshake';

const action: SanitizedAction = {
  type: 'open-target',
  target: { organizationId: 'a.test', target: { type: 'alert-list' } },
};

function harness(send: (message: ServiceToMainMessage) => Promise<void> = async () => undefined) {
  const sent: ServiceToMainMessage[] = [];
  let serial = 0;
  const handshake = new NotificationActionHandshake({
    send: async (message) => {
      sent.push(message);
      await send(message);
    },
    ids: () => `request-${++serial}`,
  });
  return { handshake, sent };
}

describe('NotificationActionHandshake', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('sends the action to the main window and fulfils on "handled"', async () => {
    const { handshake, sent } = harness();
    const done = handshake.dispatch(action);
    expect(sent).toEqual([{ version: 1, type: 'action', requestId: 'request-1', action }]);
    expect(handshake.handleResult({ version: 1, type: 'action-result', requestId: 'request-1', result: 'handled' })).toBe(true);
    await expect(done).resolves.toBeUndefined();
  });

  it('fails a cancelled answer, and one that never comes; a late answer finds nothing', async () => {
    const { handshake } = harness();
    const cancelled = handshake.dispatch(action);
    const silent = handshake.dispatch(action);
    handshake.handleResult({ version: 1, type: 'action-result', requestId: 'request-1', result: 'cancelled' });
    await expect(cancelled).rejects.toThrow(handshakeMessages.cancelled);
    const timedOut = expect(silent).rejects.toThrow(handshakeMessages.notReady);
    await vi.advanceTimersByTimeAsync(10_000);
    await timedOut;
    expect(handshake.handleResult({ version: 1, type: 'action-result', requestId: 'request-2', result: 'handled' })).toBe(false);
    expect(handshake.handleResult({ version: 1, type: 'profiles-changed' })).toBe(false);
  });

  it('passes on a sending failure, or a fixed text when it is no error', async () => {
    await expect(harness(() => Promise.reject(new Error('no window'))).handshake.dispatch(action)).rejects.toThrow('no window');
    await expect(harness(() => Promise.reject('text')).handshake.dispatch(action)).rejects.toThrow(handshakeMessages.deliveryFailed);
  });

  it('refuses a request id already waiting', async () => {
    const handshake = new NotificationActionHandshake({ send: async () => undefined, ids: () => 'same' });
    void handshake.dispatch(action).catch(() => undefined);
    await expect(handshake.dispatch(action)).rejects.toThrow(handshakeMessages.duplicate);
  });

  it('fails waiting and later requests once disposed', async () => {
    const { handshake } = harness();
    const waiting = handshake.dispatch(action);
    handshake.dispose();
    handshake.dispose();
    await expect(waiting).rejects.toThrow(handshakeMessages.disposed);
    await expect(handshake.dispatch(action)).rejects.toThrow(handshakeMessages.disposed);
  });
});
