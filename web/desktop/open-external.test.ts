import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeHostBridge } from './host-bridge-fake';
import { openExternal } from './open-external';

afterEach(() => {
  delete window.__QIRO_HOST__;
  vi.restoreAllMocks();
});

describe('openExternal', () => {
  it("hands the address to the host's opener and passes its refusal on", async () => {
    const bridge = createFakeHostBridge({ 'plugin:opener|open_url': () => null });
    window.__QIRO_HOST__ = bridge;
    await openExternal('https://acme.example/');
    expect(bridge.calls).toEqual([{ command: 'plugin:opener|open_url', args: { url: 'https://acme.example/' } }]);
    bridge.failNext('url not allowed by scope');
    await expect(openExternal('file:///etc/passwd')).rejects.toBe('url not allowed by scope');
  });

  it('opens a new tab without opener or referrer in a browser', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await openExternal('https://acme.example/');
    expect(open).toHaveBeenCalledWith('https://acme.example/', '_blank', 'noopener,noreferrer');
  });
});
