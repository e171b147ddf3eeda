import { act, render, screen, waitFor } from '@testing-library/react';
import { createMemoryRouter } from 'react-router';
import { beforeEach, expect, it } from 'vitest';
import { prepareBrowser } from '../kit/test-environment';
import { THEME_STORAGE_KEY } from '../kit/theme/theme-storage-key';
import { toast } from '../kit/toast/toaster';
import { AppRoot } from './AppRoot';
import { createQueryClient } from './query-client';

beforeEach(() => {
  prepareBrowser();
  localStorage.clear();
  document.documentElement.className = '';
});

it("mounts the kit's theme provider and toaster: the stored theme applies, its script is inert and toasts are dark", async () => {
  localStorage.setItem(THEME_STORAGE_KEY, 'dark');
  const router = createMemoryRouter([{ path: '*', element: <p>صفحه</p> }]);
  const { container } = render(<AppRoot client={createQueryClient(() => undefined)} router={router} />);
  await screen.findByText('صفحه');
  expect(document.documentElement.classList).toContain('dark');
  const scripts = [...container.querySelectorAll('script')];
  expect(scripts.length).toBeGreaterThan(0);
  expect(scripts.every((script) => script.type === 'application/json')).toBe(true);

  act(() => void toast.error('خطا'));
  await screen.findByText('خطا');
  await waitFor(() => expect(document.querySelector('[data-sonner-toaster]')?.getAttribute('data-sonner-theme')).toBe('dark'));
  const toaster = document.querySelector('[data-sonner-toaster]');
  expect(toaster).toHaveAttribute('dir', 'rtl');
  expect(toaster).toHaveAttribute('data-y-position', 'bottom');
  expect(toaster).toHaveAttribute('data-x-position', 'left');
});
