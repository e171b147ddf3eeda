import { screen, waitFor } from '@testing-library/react';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { prepareBrowser } from '../kit/test-environment';
import { addServerDialogOpenAtom } from '../organizations/state';
import { getDefaultStore } from 'jotai';
import { routeTable } from './route-table';
import { configureTestOrganization, makeAuth, makeProfile, renderRoutes, resetShellFlags } from './test-support';

type Who = 'anonymous' | 'user' | 'admin' | 'must-change';

function authFor(who: Who) {
  if (who === 'anonymous') return makeAuth(null);
  return makeAuth(makeProfile({ role: who === 'admin' ? 'admin' : 'user', mustChangePassword: who === 'must-change' }));
}

async function landOn(path: string, who: Who) {
  resetShellFlags(who !== 'anonymous');
  const view = renderRoutes(routeTable, path, authFor(who));
  return view;
}

// The signed-in layouts load on first use; load them once here, not inside a timed case.
beforeAll(async () => {
  await Promise.all([import('../shell/PanelLayout'), import('../shell/AccountLayout')]);
}, 60_000);

beforeEach(() => {
  prepareBrowser({ width: 1280 });
  localStorage.clear();
  configureTestOrganization();
});

describe('route table redirects and guards', () => {
  it.each<[string, Who, string]>([
    ['/', 'user', '/panel/chat'],
    ['/index.html', 'user', '/panel/chat'],
    ['/panel', 'user', '/panel/chat'],
    ['/account', 'user', '/account/profile'],
    ['/auth/login', 'anonymous', '/auth/login/psw'],
    ['/auth', 'anonymous', '/auth/login/psw'],
    ['/', 'anonymous', '/auth/login/psw'],
    ['/panel/messages', 'anonymous', '/auth/login/psw'],
    ['/account/profile', 'anonymous', '/auth/login/psw'],
    ['/auth/change-password-required', 'anonymous', '/auth/login/psw'],
    ['/auth/login/psw', 'user', '/panel/chat'],
    ['/auth/login/otp', 'admin', '/panel/chat'],
    ['/panel/files', 'must-change', '/auth/change-password-required'],
    ['/auth/login/psw', 'must-change', '/auth/change-password-required'],
    ['/account/users', 'user', '/404'],
    ['/account/highlights/abc/pages/new', 'user', '/404'],
    ['/account/users', 'admin', '/account/users'],
    ['/account/sessions', 'user', '/account/sessions'],
    ['/panel/whiteboard/board-1', 'user', '/panel/whiteboard/board-1'],
    ['/panel/chat/conversation-7', 'user', '/panel/chat/conversation-7'],
  ])('%s as %s ends on %s', async (path, who, expected) => {
    const { router } = await landOn(path, who);
    await waitFor(() => expect(router.state.location.pathname).toBe(expected));
    // Settled: the page of the final path is drawn, not a loader.
    await waitFor(() => expect(screen.queryByRole('status', { name: 'Loading' })).not.toBeInTheDocument());
  });

  it('sends every path to the server setup page while no organisation is configured', async () => {
    localStorage.clear();
    const { router } = await landOn('/panel/chat', 'anonymous');
    await waitFor(() => expect(router.state.location.pathname).toBe('/auth/server-setup'));
    expect(await screen.findByRole('heading', { name: 'اتصال به سرور' })).toBeInTheDocument();
  });

  it('opens the about page with nothing stored', async () => {
    localStorage.clear();
    const { router } = await landOn('/about', 'anonymous');
    expect(await screen.findByRole('heading', { name: 'همه\u200cچیز در یک QiroDesk' })).toBeInTheDocument();
    expect(router.state.location.pathname).toBe('/about');
    expect(screen.getByRole('link', { name: 'بازگشت به صفحه اصلی' })).toHaveAttribute('href', '/');
  });

  it('shows the not-found page without any layout for paths outside the table', async () => {
    for (const path of ['/panel/calendar/2026', '/account/usersx', '/nowhere']) {
      const { router, unmount, container } = await landOn(path, 'admin');
      expect(await screen.findByRole('heading', { name: 'صفحه یافت نشد' })).toBeInTheDocument();
      expect(router.state.location.pathname).toBe(path);
      expect(container.querySelector('[data-slot="app-rail"]')).toBeNull();
      expect(container.querySelector('[data-sidebar="wrapper"]')).toBeNull();
      unmount();
    }
  });

  it('holds still while the add-server dialog is open', async () => {
    resetShellFlags(false);
    getDefaultStore().set(addServerDialogOpenAtom, true);
    const { router } = renderRoutes(routeTable, '/panel/files', authFor('anonymous'));
    expect(await screen.findByRole('navigation', { name: 'دسترسی سریع' })).toBeInTheDocument();
    expect(router.state.location.pathname).toBe('/panel/files');
  });

  it('keeps a signed-in person on the page loaded while the application-wide flag still reads signed out', async () => {
    resetShellFlags(false);
    const { router } = renderRoutes(routeTable, '/panel/files', authFor('user'));
    // The drive page is its own module, loaded on first visit.
    expect(await screen.findByRole('button', { name: 'یک سطح بالا' }, { timeout: 30_000 })).toBeInTheDocument();
    expect(router.state.location.pathname).toBe('/panel/files');
  }, 40_000);

  it('shows the loader, not a redirect, while the signed-in state is still loading', async () => {
    resetShellFlags(false);
    const { router } = renderRoutes(routeTable, '/panel/files', makeAuth(null, { loading: true }));
    expect(await screen.findByRole('status', { name: 'Loading' })).toBeInTheDocument();
    expect(router.state.location.pathname).toBe('/panel/files');
  });
});
