import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import '../app/kit/test-environment';
import { DesktopUpdateCard } from './DesktopUpdateCard';
import { DesktopUpdateMenuItem } from './DesktopUpdateMenuItem';
import { focusMainWindow } from './focus-main-window';
import { createFakeHostBridge } from './host-bridge-fake';
import { NOTHING_TO_INSTALL } from './desktop-update-store';

afterEach(() => {
  delete window.__QIRO_HOST__;
});

describe('the update card and menu item', () => {
  it('in a browser renders nothing and asks the shell nothing', () => {
    const { container } = render(<DesktopUpdateCard />);
    expect(container).toBeEmptyDOMElement();
  });

  it('inside the host shows the release the shell found, reports a failed install, and closes while the menu item stays', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const bridge = createFakeHostBridge({
      check_desktop_update: () => ({ version: '0.2.45', currentVersion: '0.2.44', body: null }),
      install_desktop_update: () => false,
    });
    window.__QIRO_HOST__ = bridge;
    render(
      <>
        <DesktopUpdateCard />
        <DesktopUpdateMenuItem updateLabel={(version) => `بروزرسانی به نسخه ${version}`} installingLabel="در حال نصب نسخه جدید…" />
      </>,
    );
    const card = await screen.findByRole('dialog', { name: 'به\u200cروزرسانی دسکتاپ' });
    expect(card).toHaveTextContent('نسخه جدید موجود است');
    expect(screen.getByRole('button', { name: 'بروزرسانی به نسخه 0.2.45' })).toBeEnabled();

    await userEvent.click(screen.getByRole('button', { name: 'نصب و راه\u200cاندازی مجدد' }));
    await waitFor(() => expect(card).toHaveTextContent(NOTHING_TO_INSTALL));
    expect(bridge.calls.filter((call) => call.command === 'install_desktop_update')).toHaveLength(1);

    await userEvent.click(screen.getByRole('button', { name: 'بستن' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(screen.getByRole('button', { name: 'بروزرسانی به نسخه 0.2.45' })).toBeInTheDocument();
    await act(async () => undefined);
  });
});

describe('bringing the main window forward', () => {
  it('shows, restores and focuses it in order, going on past a refused step', async () => {
    const bridge = createFakeHostBridge({
      'plugin:window|get_all_windows': () => ['main', 'notification-service'],
      'plugin:window|show': () => null,
      'plugin:window|unminimize': () => {
        throw 'refused';
      },
      'plugin:window|set_focus': () => null,
    });
    window.__QIRO_HOST__ = bridge;
    await focusMainWindow();
    expect(bridge.calls.map((call) => [call.command, call.args?.label])).toEqual([
      ['plugin:window|get_all_windows', undefined],
      ['plugin:window|show', 'main'],
      ['plugin:window|unminimize', 'main'],
      ['plugin:window|set_focus', 'main'],
    ]);
  });

  it('does nothing without a main window', async () => {
    const bridge = createFakeHostBridge({ 'plugin:window|get_all_windows': () => ['notification-service'] });
    window.__QIRO_HOST__ = bridge;
    await focusMainWindow();
    expect(bridge.calls).toHaveLength(1);
  });
});
