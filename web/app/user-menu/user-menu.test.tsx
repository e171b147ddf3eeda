import { QueryClient } from '@tanstack/react-query';
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import axios, { type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeHostBridge } from '../../desktop/host-bridge-fake';
import { coreInstance } from '../api/instances';
import type { ReleaseNote } from '../contracts/changelog';
import { prepareBrowser } from '../kit/test-environment';
import { configureTestOrganization, makeAuth, makeProfile, renderRoutes, resetShellFlags, TEST_TENANT } from '../routes/test-support';
import { activeServerId, forgetDesktopOrganizations, listServerProfiles, loadServerProfiles } from '../organizations/organization-store';
import { desktopHost, sampleProfile } from '../organizations/test-organizations';
import { configureApiClientFor } from '../session/api-client-config';
import { setSessionOrganizationResolver } from '../session/session-store';
import { releaseNoteDate } from './changelog';
import { displayName } from './person';
import { ReleaseNotesSheet } from './ReleaseNotesSheet';
import { UserMenu } from './UserMenu';

let requests: InternalAxiosRequestConfig[];
let answer: () => { status: number; data: unknown };

const adapter: AxiosAdapter = async (config) => {
  requests.push(config);
  const { status, data } = answer();
  if (status >= 400) {
    throw new axios.AxiosError('failed', 'ERR_BAD_RESPONSE', config, null, { status, statusText: '', headers: {}, config, data });
  }
  return { status, statusText: 'OK', headers: {}, config, data };
};

const note = (overrides: Partial<ReleaseNote>): ReleaseNote => ({
  id: 'n1',
  title: 'نسخه تازه',
  version: '0.2.44',
  publishedAt: '2026-05-04T08:30:00.000Z',
  description: 'شرح',
  ...overrides,
});

beforeEach(() => {
  prepareBrowser();
  localStorage.clear();
  configureTestOrganization();
  resetShellFlags(true);
  requests = [];
  answer = () => ({ status: 200, data: { items: [] } });
  coreInstance.defaults.adapter = adapter;
  configureApiClientFor();
});
afterEach(() => {
  delete window.__QIRO_HOST__;
});

describe('display name', () => {
  it.each([
    [{ fullName: 'سارا احمدی' }, { email: 'sara@acme.example' }, 'سارا احمدی'],
    [{ fullName: null }, { email: 'sara@acme.example' }, 'sara'],
    [{ fullName: '  ' }, { email: 'reza.k@acme.example' }, 'reza.k'],
    [{ fullName: null }, {}, 'کاربر'],
    [null, null, 'کاربر'],
  ])('profile %j with user %j is called %s', (profile, user, name) => {
    expect(displayName(profile, user)).toBe(name);
  });
});

describe('release notes sheet', () => {
  function renderSheet(open: boolean, client = new QueryClient({ defaultOptions: { queries: { retry: false } } })) {
    return renderRoutes([{ path: '*', element: <ReleaseNotesSheet open={open} onOpenChange={() => undefined} /> }], '/', makeAuth(makeProfile()), client);
  }

  it('asks for nothing while closed, and for the first page of 50 once opened', async () => {
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const closed = renderSheet(false, client);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(requests).toHaveLength(0);
    closed.unmount();

    answer = () => ({ status: 200, data: { items: [note({ highlights: ['یک', 'دو'] }), note({ id: 'n2', title: 'دیگر', publishedAt: null })] } });
    renderSheet(true, client);
    expect(await screen.findByText('نسخه تازه')).toBeInTheDocument();
    expect(requests).toHaveLength(1);
    expect(requests[0]).toMatchObject({ url: '/v1/changelog', method: 'get', params: { page: 1, limit: 50 } });
    expect(client.getQueryData(['/v1/changelog', { page: 1, limit: 50 }])).toBeDefined();
    expect(screen.getAllByRole('listitem').map((item) => item.textContent)).toEqual(expect.arrayContaining(['یک', 'دو']));
  });

  it('says so when nothing was published, and when the list failed', async () => {
    const empty = renderSheet(true);
    expect(await screen.findByText('هنوز موردی برای تغییرات منتشر نشده است.')).toBeInTheDocument();
    empty.unmount();
    answer = () => ({ status: 500, data: { code: 'INTERNAL_ERROR' } });
    renderSheet(true);
    expect(await screen.findByText('خطا در دریافت تغییرات')).toBeInTheDocument();
  });

  it.each([
    [null, ''],
    ['not a date', 'not a date'],
  ])('dates %s as %j', (publishedAt, shown) => {
    expect(releaseNoteDate(publishedAt)).toBe(shown);
  });

  it('writes a date in the Persian calendar with Persian digits', () => {
    expect(releaseNoteDate('2026-05-04T08:30:00.000Z')).toMatch(/^۱۴ اردیبهشت ۱۴۰۵$/);
  });
});

describe('user menu', () => {
  function renderMenu(profile = makeProfile()) {
    return renderRoutes([{ path: '*', element: <UserMenu variant="sidebar" /> }], '/panel/chat', makeAuth(profile));
  }

  it('in a browser offers the desktop download and no launch at login', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    renderMenu();
    await userEvent.click(screen.getByRole('button', { name: 'سارا احمدی' }));
    const menu = await screen.findByRole('menu');
    expect(within(menu).queryByText('اجرای خودکار')).toBeNull();
    await userEvent.click(within(menu).getByRole('menuitem', { name: 'دانلود اپلیکیشن دسکتاپ' }));
    expect(open).toHaveBeenCalledWith('https://acme.example/download', '_blank', 'noopener,noreferrer');
    open.mockRestore();
  });

  it('in the desktop host offers launch at login and shows what the system reports after each change', async () => {
    let enabled = false;
    // This system takes an enable but keeps the entry on a disable (a policy of its own).
    const bridge = createFakeHostBridge({
      'plugin:autostart|is_enabled': () => enabled,
      'plugin:autostart|enable': () => {
        enabled = true;
        return null;
      },
      'plugin:autostart|disable': () => null,
    });
    window.__QIRO_HOST__ = bridge;
    renderMenu();
    await userEvent.click(screen.getByRole('button', { name: 'سارا احمدی' }));
    const menu = await screen.findByRole('menu');
    expect(within(menu).queryByText('دانلود اپلیکیشن دسکتاپ')).toBeNull();
    const toggle = within(menu).getByRole('switch', { name: 'اجرای خودکار' });
    await waitFor(() => expect(toggle).not.toBeDisabled());
    expect(toggle).toHaveAttribute('aria-checked', 'false');
    const autostartCalls = () => bridge.calls.filter((call) => call.command.startsWith('plugin:autostart|')).map((call) => call.command.replace('plugin:autostart|', ''));

    fireEvent.click(within(menu).getByText('اجرای خودکار'));
    await waitFor(() => expect(autostartCalls()).toHaveLength(4));
    await waitFor(() => expect(toggle).not.toBeDisabled());
    expect(toggle).toHaveAttribute('aria-checked', 'true');

    fireEvent.click(within(menu).getByText('اجرای خودکار'));
    await waitFor(() => expect(autostartCalls()).toHaveLength(7));
    await waitFor(() => expect(toggle).not.toBeDisabled());
    expect(toggle).toHaveAttribute('aria-checked', 'true');

    bridge.failNext('autostart failed');
    fireEvent.click(within(menu).getByText('اجرای خودکار'));
    await waitFor(() => expect(autostartCalls()).toHaveLength(9));
    await waitFor(() => expect(toggle).not.toBeDisabled());
    expect(toggle).toHaveAttribute('aria-checked', 'true');
    expect(autostartCalls()).toEqual(['is_enabled', 'is_enabled', 'enable', 'is_enabled', 'is_enabled', 'disable', 'is_enabled', 'is_enabled', 'is_enabled']);
  });

  it.each([
    ['the signed-in person with their full name', 'own', makeProfile(), [makeProfile().id, 'سارا احمدی', 'sara@acme.example']],
    ['no name for a profile without one', 'own', makeProfile({ fullName: null }), [makeProfile().id, undefined, 'sara@acme.example']],
    ['nobody while the organisation holds no session', 'none', makeProfile(), [undefined, undefined, undefined]],
    ["nobody while the organisation's session is another person's", 'other', makeProfile(), [undefined, undefined, undefined]],
  ])('records as the last user %s', async (_name, stored, profile, expected) => {
    window.__QIRO_HOST__ = desktopHost([sampleProfile('acme')], TEST_TENANT);
    await loadServerProfiles();
    setSessionOrganizationResolver(activeServerId);
    if (stored !== 'none') {
      const user = { id: stored === 'own' ? profile.id : '0190a4f2-0000-7000-8000-00000000000f' };
      localStorage.setItem(`qiro-desk.session:${TEST_TENANT}`, JSON.stringify({ access_token: 't', refresh_token: 'r', expires_at: 0, user }));
    }
    renderMenu(profile);
    await screen.findByRole('button', { name: displayName(profile, profile) });
    await new Promise((resolve) => setTimeout(resolve, 50));
    const recorded = listServerProfiles()[0];
    expect([recorded?.lastUserId, recorded?.lastUserName, recorded?.lastUserEmail]).toEqual(expected);
    setSessionOrganizationResolver(null);
    forgetDesktopOrganizations();
  });

  it('names the person by the e-mail address when the profile has no name, and shows the build version', async () => {
    renderMenu(makeProfile({ fullName: null, email: 'leila@acme.example' }));
    await userEvent.click(screen.getByRole('button', { name: 'leila' }));
    const menu = await screen.findByRole('menu');
    expect(within(menu).getByRole('menuitem', { name: /تغییرات نسخه/ })).toHaveTextContent('0.2.44');
    expect(within(menu).getByRole('menuitem', { name: 'خروج' })).toBeInTheDocument();
  });
});
