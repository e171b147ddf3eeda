import { act, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { prepareBrowser } from '../test-environment';
import { ThemeProvider } from '../theme/theme-provider';
import { changeFailureText, createChangeFailureReporter, type FailureReading } from './change-failure';
import { Toaster, toast } from './toaster';

beforeEach(() => prepareBrowser());

type Failure = { cancelled?: boolean; status?: number; code?: string };

// Reads test failures the way the API client reads its errors.
const reading: FailureReading = {
  isCancelled: (error) => (error as Failure).cancelled === true,
  isRetryable: (error) => {
    const failure = error as Failure;
    return !failure.cancelled && (failure.status === undefined || failure.status >= 500);
  },
  code: (error) => (error as Failure).code ?? null,
  message: (error) => `متن خطای ${(error as Failure).code}`,
};

describe('changeFailureText', () => {
  it.each<[string, Failure, string | null]>([
    ['a cancelled request', { cancelled: true }, null],
    ['no answer at all', {}, null],
    ['a server error', { status: 503, code: 'UNAVAILABLE' }, null],
    ['a refusal with a code', { status: 409, code: 'CONFLICT' }, 'متن خطای CONFLICT'],
    ['a refusal without a code', { status: 400 }, 'ذخیره ممکن نشد'],
    ['a rate limit with its code', { status: 429, code: 'RATE_LIMITED' }, 'متن خطای RATE_LIMITED'],
  ])('%s', (_case, failure, expected) => {
    expect(changeFailureText(failure, 'ذخیره ممکن نشد', reading)).toBe(expected);
  });
});

describe('toasts', () => {
  it('shows a reported failure in the error style of the right-to-left toaster', async () => {
    render(
      <ThemeProvider>
        <Toaster />
      </ThemeProvider>,
    );
    const report = createChangeFailureReporter(reading);
    act(() => report({ status: 400 }, 'حذف فایل ممکن نشد'));
    act(() => report({ status: 500 }, 'این نباید دیده شود'));
    const shown = await screen.findByText('حذف فایل ممکن نشد');
    expect(shown.closest('[data-sonner-toast]')).toHaveAttribute('data-type', 'error');
    expect(screen.queryByText('این نباید دیده شود')).toBeNull();
    const toaster = document.querySelector('[data-sonner-toaster]');
    expect(toaster).toHaveAttribute('dir', 'rtl');
    expect(toaster).toHaveAttribute('data-y-position', 'bottom');
    expect(toaster).toHaveAttribute('data-x-position', 'left');
    // The region that holds the toasts is named in Persian.
    expect(toaster?.closest('section')?.getAttribute('aria-label')).toMatch(/^اعلان\u200cها/);
  });

  it('shows a success toast', async () => {
    render(
      <ThemeProvider>
        <Toaster />
      </ThemeProvider>,
    );
    act(() => {
      toast.success('ذخیره شد');
    });
    const shown = await screen.findByText('ذخیره شد');
    expect(shown.closest('[data-sonner-toast]')).toHaveAttribute('data-type', 'success');
  });
});
