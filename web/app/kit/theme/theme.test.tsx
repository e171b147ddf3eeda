import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AxiosError, AxiosHeaders } from 'axios';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DropdownMenu, DropdownMenuContent, DropdownMenuTrigger } from '../dropdown-menu';
import { prepareBrowser } from '../test-environment';
import { ThemeMenu, type ThemeMenuProps } from './theme-menu';
import { ThemeProvider } from './theme-provider';
import { THEME_STORAGE_KEY } from './theme-storage-key';

beforeEach(() => {
  prepareBrowser();
  localStorage.clear();
  document.documentElement.className = '';
});

const rootClass = () => document.documentElement.classList;

function UserMenu(props: ThemeMenuProps) {
  return (
    <ThemeProvider>
      <DropdownMenu>
        <DropdownMenuTrigger>منوی کاربر</DropdownMenuTrigger>
        <DropdownMenuContent>
          <ThemeMenu {...props} />
        </DropdownMenuContent>
      </DropdownMenu>
    </ThemeProvider>
  );
}

async function openThemeMenu() {
  await userEvent.click(screen.getByRole('button', { name: 'منوی کاربر' }));
  await userEvent.click(await screen.findByRole('menuitem', { name: 'تم' }));
  return screen.findByRole('menuitemradio', { name: 'تاریک' });
}

describe('ThemeProvider', () => {
  it('applies the stored choice to the document element', () => {
    localStorage.setItem(THEME_STORAGE_KEY, 'dark');
    render(<ThemeProvider>متن</ThemeProvider>);
    expect(rootClass()).toContain('dark');
  });

  it('follows a choice made in another window', () => {
    localStorage.setItem(THEME_STORAGE_KEY, 'light');
    render(<ThemeProvider>متن</ThemeProvider>);
    expect(rootClass()).toContain('light');
    act(() => {
      localStorage.setItem(THEME_STORAGE_KEY, 'dark');
      window.dispatchEvent(new StorageEvent('storage', { key: THEME_STORAGE_KEY, newValue: 'dark' }));
    });
    expect(rootClass()).toContain('dark');
    expect(rootClass()).not.toContain('light');
  });
});

describe('ThemeMenu', () => {
  it('offers the three choices and applies one at once, storing it', async () => {
    render(<UserMenu />);
    const dark = await openThemeMenu();
    expect(screen.getAllByRole('menuitemradio').map((item) => item.textContent)).toEqual(['روشن', 'تاریک', 'سیستم']);
    expect(screen.getByRole('menuitemradio', { name: 'سیستم' })).toHaveAttribute('aria-checked', 'true');
    await userEvent.click(dark);
    expect(rootClass()).toContain('dark');
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark');
  });

  it('saves the choice with the profile', async () => {
    const saveTheme = vi.fn().mockResolvedValue(undefined);
    render(<UserMenu saveTheme={saveTheme} />);
    await userEvent.click(await openThemeMenu());
    expect(saveTheme).toHaveBeenCalledExactlyOnceWith('dark');
    await Promise.resolve();
    expect(rootClass()).toContain('dark');
  });

  it('restores the previous theme and logs when saving fails, without the request that carried the token', async () => {
    localStorage.setItem(THEME_STORAGE_KEY, 'light');
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const request = { method: 'patch', url: 'https://demo.qiro.test/v1/me?x=1', headers: new AxiosHeaders({ Authorization: 'Bearer secret-token' }) };
    const failure = new AxiosError('Request failed with status code 503', 'ERR_BAD_RESPONSE', request, null, {
      status: 503, statusText: '', headers: {}, config: request, data: {},
    } as never);
    const saveTheme = vi.fn().mockRejectedValue(failure);
    render(<UserMenu saveTheme={saveTheme} />);
    await userEvent.click(await openThemeMenu());
    await waitFor(() =>
      expect(log).toHaveBeenCalledWith('Failed to save theme preference:', {
        name: 'HttpRequestError',
        status: 503,
        code: 'ERR_BAD_RESPONSE',
        method: 'PATCH',
        address: 'https://demo.qiro.test/v1/me',
      }),
    );
    expect(JSON.stringify(log.mock.calls)).not.toContain('secret-token');
    await waitFor(() => expect(rootClass()).toContain('light'));
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('light');
  });

  it('applies the theme of the signed-in profile once mounted', async () => {
    render(<UserMenu profileTheme="dark" />);
    expect(rootClass()).not.toContain('dark');
    await userEvent.click(screen.getByRole('button', { name: 'منوی کاربر' }));
    await waitFor(() => expect(rootClass()).toContain('dark'));
  });

  it('ignores a profile theme that is not one of the three', async () => {
    localStorage.setItem(THEME_STORAGE_KEY, 'light');
    render(<UserMenu profileTheme="sepia" />);
    await openThemeMenu();
    expect(rootClass()).toContain('light');
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe('light');
  });
});
