// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DesktopUpdateStore, INSTALL_FAILED, NOTHING_TO_INSTALL, UPDATE_POLL_INTERVAL_MS, type DesktopUpdateHost, type DesktopUpdateInfo } from './desktop-update-store';

const RELEASE: DesktopUpdateInfo = { version: '0.2.45', currentVersion: '0.2.44', body: null };

function hostWith({ check = async () => null, install = async () => false }: Partial<DesktopUpdateHost> = {}) {
  return { check: vi.fn<DesktopUpdateHost['check']>(check), install: vi.fn<DesktopUpdateHost['install']>(install) };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the update poller', () => {
  it('asks at once, then every ten seconds, and stops once a release is found', async () => {
    const host = hostWith();
    const store = new DesktopUpdateStore(host, () => true);
    store.startPolling();
    store.startPolling();
    await vi.advanceTimersByTimeAsync(0);
    expect(host.check).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(UPDATE_POLL_INTERVAL_MS);
    expect(host.check).toHaveBeenCalledTimes(2);

    host.check.mockRejectedValueOnce('Could not fetch a valid release JSON from the remote');
    await vi.advanceTimersByTimeAsync(UPDATE_POLL_INTERVAL_MS);
    expect(store.getSnapshot().update).toBeNull();

    host.check.mockResolvedValue(RELEASE);
    await vi.advanceTimersByTimeAsync(UPDATE_POLL_INTERVAL_MS);
    expect(store.getSnapshot()).toEqual({ update: RELEASE, cardDismissed: false, installPhase: 'idle', errorMessage: null });
    await vi.advanceTimersByTimeAsync(UPDATE_POLL_INTERVAL_MS * 3);
    expect(host.check).toHaveBeenCalledTimes(4);
  });

  it('asks nothing outside the host', async () => {
    const host = hostWith();
    const store = new DesktopUpdateStore(host, () => false);
    store.startPolling();
    await vi.advanceTimersByTimeAsync(UPDATE_POLL_INTERVAL_MS * 2);
    await expect(store.checkDesktopUpdate(true)).resolves.toBeNull();
    expect(host.check).not.toHaveBeenCalled();
  });

  it('shares one check between callers without force and forgets a failed one', async () => {
    const host = hostWith({ check: async () => RELEASE });
    const store = new DesktopUpdateStore(host, () => true);
    await Promise.all([store.checkDesktopUpdate(), store.checkDesktopUpdate()]);
    expect(host.check).toHaveBeenCalledTimes(1);
    await store.checkDesktopUpdate(true);
    expect(host.check).toHaveBeenCalledTimes(2);

    host.check.mockRejectedValueOnce('offline');
    await expect(store.checkDesktopUpdate(true)).rejects.toBe('offline');
    await expect(store.checkDesktopUpdate()).resolves.toEqual(RELEASE);
    expect(host.check).toHaveBeenCalledTimes(4);
  });
});

describe('installing', () => {
  it.each([
    ['the shell finds nothing newer', async () => false, NOTHING_TO_INSTALL],
    ['the shell refuses with its text', async () => Promise.reject('Download request failed with status: 404 Not Found'), INSTALL_FAILED],
    ['an Error object', async () => Promise.reject(new Error('verification failed')), 'verification failed'],
  ])('%s shows an error and offers the button again', async (_name, install, message) => {
    const store = new DesktopUpdateStore(hostWith({ install }), () => true);
    const phases: string[] = [];
    store.subscribe(() => phases.push(store.getSnapshot().installPhase));
    await store.install();
    expect(phases).toEqual(['installing', 'error']);
    expect(store.getSnapshot().errorMessage).toBe(message);
  });

  it('stays installing while the shell ends the process', async () => {
    const store = new DesktopUpdateStore(hostWith({ install: () => new Promise(() => undefined) }), () => true);
    void store.install();
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.getSnapshot().installPhase).toBe('installing');
  });

  it('closing the card clears the error and keeps the release', async () => {
    const host = hostWith({ check: async () => RELEASE });
    const store = new DesktopUpdateStore(host, () => true);
    store.startPolling();
    await vi.advanceTimersByTimeAsync(0);
    await store.install();
    store.dismissCard();
    expect(store.getSnapshot()).toEqual({ update: RELEASE, cardDismissed: true, installPhase: 'error', errorMessage: null });
  });
});
