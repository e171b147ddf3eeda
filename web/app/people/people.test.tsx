import { QueryClientProvider } from '@tanstack/react-query';
import { render, renderHook, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { createQueryClient } from '../boot/query-client';
import { prepareBrowser } from '../kit/test-environment';
import { AuthContext, type AuthContextValue } from '../session/auth-context';
import { loadCompleteList, type PageReader } from './load-complete-list';
import { useMemberPickerUsers } from './people-directory';
import type { PickerOption } from './picker-options';
import { UserGroupSelector } from './UserGroupSelector';

const uuid = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;

vi.mock('./directory-endpoints', () => ({
  listDirectoryUsers: {
    request: async () => ({
      items: [
        { id: uuid(1), fullName: 'من', avatarUrl: null },
        { id: uuid(2), fullName: '  ', avatarUrl: null },
      ],
      pageInfo: { page: 1, limit: 100, total: 2 },
    }),
  },
  listGroups: { request: vi.fn() },
  listGroupMembers: { request: vi.fn(), path: (id: string) => `/v1/groups/${id}/members` },
}));

beforeEach(() => prepareBrowser());

describe('loading a complete list', () => {
  function pages(total: number, failAt?: number) {
    const asked: number[] = [];
    const reader: PageReader<number> = async (page, limit) => {
      asked.push(page);
      if (page === failAt) throw new Error('page failed');
      const items = Array.from({ length: Math.max(0, Math.min(limit, total - (page - 1) * limit)) }, (_, i) => (page - 1) * limit + i);
      return { items, pageInfo: { page, limit, total } };
    };
    return { asked, reader };
  }

  test('250 people take three requests of 100', async () => {
    const { asked, reader } = pages(250);
    expect(await loadCompleteList(reader)).toHaveLength(250);
    expect(asked).toEqual([1, 2, 3]);
  });

  test('never more than 50 pages, and an empty page ends the load', async () => {
    const endless = pages(1_000_000);
    expect(await loadCompleteList(endless.reader)).toHaveLength(5000);
    expect(endless.asked).toHaveLength(50);
    const lying: PageReader<number> = async (page) => ({ items: page === 1 ? [1] : [], pageInfo: { page, limit: 100, total: 900 } });
    expect(await loadCompleteList(lying)).toEqual([1]);
  });

  test('a failed page fails the whole load', async () => {
    await expect(loadCompleteList(pages(250, 2).reader)).rejects.toThrow('page failed');
  });
});

test('the member picker leaves out the signed-in person unless asked, and names the unnamed', async () => {
  const client = createQueryClient(() => {});
  const auth = { profile: { id: uuid(1) } } as unknown as AuthContextValue;
  const wrapper = ({ children }: { children: ReactNode }) => (
    <AuthContext.Provider value={auth}>
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    </AuthContext.Provider>
  );
  const withoutSelf = renderHook(() => useMemberPickerUsers(), { wrapper });
  await waitFor(() => expect(withoutSelf.result.current.users).toEqual([{ id: uuid(2), name: 'کاربر', type: 'user' }]));
  const withSelf = renderHook(() => useMemberPickerUsers(true, true), { wrapper });
  await waitFor(() => expect(withSelf.result.current.users.map((user) => user.name)).toEqual(['من', 'کاربر']));
});

describe('UserGroupSelector', () => {
  const users: PickerOption[] = [
    { id: uuid(1), name: 'مریم', type: 'user' },
    { id: uuid(2), name: 'Reza', type: 'user' },
  ];
  const groups: PickerOption[] = [{ id: uuid(3), name: 'فنی', type: 'group' }];

  test('single: choosing the chosen option again clears it; the keyboard opens and picks', async () => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    render(<UserGroupSelector users={users} groups={groups} onChange={onChange} />);
    const trigger = screen.getByRole('combobox');
    expect(trigger).toHaveTextContent('انتخاب کاربر یا گروه...');
    trigger.focus();
    await user.keyboard('{Enter}');
    await user.keyboard('rez');
    expect(screen.queryByRole('option', { name: /مریم/ })).toBeNull();
    await user.keyboard('{Enter}');
    expect(onChange).toHaveBeenLastCalledWith(users[1]);
    expect(screen.getByRole('combobox')).toHaveTextContent('Reza');
    await user.click(screen.getByRole('combobox'));
    await user.click(await screen.findByRole('option', { name: /Reza/ }));
    expect(onChange).toHaveBeenLastCalledWith(null);
  });

  test.each([
    ['user', []],
    ['group', []],
    ['  رضا ', []],
    ['REZ', ['Reza']],
    ['فن', ['فنی']],
    [uuid(1).slice(-6), ['مریم']],
  ])('the search %j matches names and ids only', async (search, found) => {
    const user = userEvent.setup();
    render(<UserGroupSelector users={users} groups={groups} placeholder="انتخاب گیرنده..." />);
    await user.click(screen.getByRole('combobox', { name: 'انتخاب گیرنده...' }));
    await user.keyboard(search);
    expect(screen.queryAllByRole('option').map((option) => option.textContent?.trim())).toEqual(found);
  });

  test('multiple: toggles chips, removes one with its control, and hides excluded options', async () => {
    const onChange = vi.fn();
    const user = userEvent.setup();
    render(<UserGroupSelector multiple users={users} groups={groups} excludeIds={[uuid(2)]} onChange={onChange} />);
    await user.click(screen.getByRole('combobox'));
    expect(screen.queryByRole('option', { name: /Reza/ })).toBeNull();
    await user.click(screen.getByRole('option', { name: /مریم/ }));
    await user.click(screen.getByRole('option', { name: /فنی/ }));
    expect(onChange).toHaveBeenLastCalledWith([users[0], groups[0]]);
    await user.keyboard('{Escape}');
    const removes = screen.getAllByRole('button', { name: 'حذف' });
    removes[0]!.focus();
    await user.keyboard(' ');
    expect(onChange).toHaveBeenLastCalledWith([groups[0]]);
  });
});
