import { describe, expect, it } from 'vitest';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import { createToastWindowFitter } from './toast-window-fitter';

const monitor = (scaleFactor: number) => ({
  name: 'screen',
  position: { x: 0, y: 0 },
  size: { width: 3840, height: 2160 },
  workArea: { position: { x: 0, y: 0 }, size: { width: 3840, height: 2100 } },
  scaleFactor,
});

function fitterOver(monitorRecord: unknown) {
  const host = createFakeHostBridge({
    'plugin:window|current_monitor': () => monitorRecord,
    'plugin:window|set_size': () => null,
    'plugin:window|set_position': () => null,
    'plugin:window|show': () => null,
    'plugin:window|hide': () => null,
    'plugin:window|set_always_on_top': () => null,
  });
  return { host, fitter: createToastWindowFitter(host, 'bottom-right') };
}

const commands = (host: ReturnType<typeof createFakeHostBridge>) => host.calls.map((call) => [call.command.replace('plugin:window|', ''), call.args ?? null]);

describe('toast window fitting', () => {
  it('sizes and places the window in physical pixels, handing the host logical ones, then shows it on top', async () => {
    const { host, fitter } = fitterOver(monitor(1.5));
    fitter.fit(100);
    await fitter.idle();
    // 588 x 192 physical at the bottom right of the work area.
    expect(commands(host)).toEqual([
      ['current_monitor', null],
      ['set_size', { width: 588 / 1.5, height: 192 / 1.5 }],
      ['set_position', { x: (3840 - 588) / 1.5, y: (2100 - 192) / 1.5 }],
      ['show', null],
      ['set_always_on_top', { value: true }],
    ]);
  });

  it('applies only the newest height, one at a time, and hides the window when the stack is empty', async () => {
    const { host, fitter } = fitterOver(monitor(1));
    fitter.fit(50);
    fitter.fit(60);
    fitter.fit(70);
    await fitter.idle();
    expect(host.calls.filter((call) => call.command.endsWith('set_size')).map((call) => call.args?.height)).toEqual([78, 98]);
    fitter.fit(0);
    await fitter.idle();
    fitter.fit(0);
    await fitter.idle();
    expect(host.calls.filter((call) => call.command.endsWith('hide'))).toHaveLength(1);
    // The monitor is read again after the window was emptied.
    fitter.fit(40);
    await fitter.idle();
    expect(host.calls.filter((call) => call.command.endsWith('current_monitor'))).toHaveLength(2);
  });

  it('stays hidden without a monitor and tries again at the next height after a failure', async () => {
    const none = fitterOver(null);
    none.fitter.fit(100);
    await none.fitter.idle();
    expect(commands(none.host)).toEqual([['current_monitor', null]]);

    const { host, fitter } = fitterOver(monitor(1));
    host.failNext('window gone');
    fitter.fit(100);
    await fitter.idle();
    fitter.fit(120);
    await fitter.idle();
    expect(host.calls.at(-1)?.command).toBe('plugin:window|set_always_on_top');
  });
});
