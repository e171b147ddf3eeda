import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { lazy } from 'react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthLayout } from './auth-layout';
import { BrandMark } from './brand-mark';
import { FileSizeText } from './file-size-text';
import { PageLoader } from './page-loader';
import { reloadPage } from './reload-page';
import { LoadedRoute, RouteErrorBoundary } from './route-error-boundary';
import './test-environment';
import { TextShimmer } from './text-shimmer';

vi.mock('./reload-page', () => ({ reloadPage: vi.fn() }));

beforeEach(() => vi.mocked(reloadPage).mockClear());

describe('PageLoader', () => {
  it('is a status named "Loading" with nine dots pulsing one after another', () => {
    render(<PageLoader />);
    const status = screen.getByRole('status', { name: 'Loading' });
    const dots = status.querySelectorAll('span.animate-loader-dot');
    expect(dots).toHaveLength(9);
    expect((dots[0] as HTMLElement).style.animationDelay).toBe('0s');
    expect((dots[1] as HTMLElement).style.animationDelay).toBe('0.14s');
    expect((dots[8] as HTMLElement).style.animationDelay).toBe('1.12s');
    expect(dots[0]).toHaveClass('motion-reduce:animate-loader-dot-fade');
  });

  it('is named by its title and lies over the page with a backdrop', () => {
    render(<PageLoader title="در حال بارگذاری تنظیمات" backdrop />);
    expect(screen.getByRole('status', { name: 'در حال بارگذاری تنظیمات' })).toHaveClass('fixed', 'backdrop-blur-sm', 'bg-background/80');
  });
});

describe('TextShimmer', () => {
  it('renders the chosen element with its sweep duration', () => {
    render(
      <TextShimmer as="p" duration={4}>
        در حال آماده‌سازی
      </TextShimmer>,
    );
    const text = screen.getByText('در حال آماده‌سازی');
    expect(text.tagName).toBe('P');
    expect(text.style.getPropertyValue('--shimmer-duration')).toBe('4s');
  });

  it('is a span of 2.5 s by default', () => {
    render(<TextShimmer>متن</TextShimmer>);
    const text = screen.getByText('متن');
    expect(text.tagName).toBe('SPAN');
    expect(text.style.getPropertyValue('--shimmer-duration')).toBe('2.5s');
  });
});

function Broken(): never {
  throw new Error('render failed');
}

describe('route error fallback', () => {
  it('logs the error, shows the card and reloads the page on "try again"', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(
      <RouteErrorBoundary>
        <Broken />
      </RouteErrorBoundary>,
    );
    expect(screen.getByText('مشکلی پیش آمده است')).toBeInTheDocument();
    expect(screen.getByText('در حال حاضر امکان نمایش این صفحه وجود ندارد. لطفاً دوباره تلاش کنید.')).toBeInTheDocument();
    expect(log).toHaveBeenCalledWith('Route render error:', expect.objectContaining({ message: 'render failed' }));
    await userEvent.click(screen.getByRole('button', { name: 'تلاش مجدد' }));
    expect(reloadPage).toHaveBeenCalledOnce();
  });

  it('shows the page loader while a page module loads, then the page', async () => {
    let finish: (module: { default: () => React.ReactNode }) => void = () => {};
    const Page = lazy(() => new Promise<{ default: () => React.ReactNode }>((resolve) => (finish = resolve)));
    render(
      <LoadedRoute>
        <Page />
      </LoadedRoute>,
    );
    expect(screen.getByRole('status', { name: 'Loading' })).toBeInTheDocument();
    finish({ default: () => <h1>صندوق پیام</h1> });
    expect(await screen.findByRole('heading', { name: 'صندوق پیام' })).toBeInTheDocument();
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('shows the fallback when a page module fails to load', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const Page = lazy(() => Promise.reject(new Error('chunk failed')));
    render(
      <LoadedRoute>
        <Page />
      </LoadedRoute>,
    );
    expect(await screen.findByText('مشکلی پیش آمده است')).toBeInTheDocument();
  });
});

describe('BrandMark and AuthLayout', () => {
  it('shows the logo with the product name, or the logo alone', () => {
    const { rerender } = render(<BrandMark />);
    expect(screen.getByRole('img', { name: 'QiroDesk' })).toHaveAttribute('src', '/assets/logo.svg');
    expect(screen.getByText('QiroDesk')).toHaveClass('font-bold');
    rerender(<BrandMark showText={false} />);
    expect(screen.queryByText('QiroDesk')).toBeNull();
  });

  it('frames the routed sign-in page beside the background picture', () => {
    render(
      <MemoryRouter initialEntries={['/auth/login/psw']}>
        <Routes>
          <Route path="/auth" element={<AuthLayout />}>
            <Route path="login/psw" element={<h1>ورود</h1>} />
          </Route>
        </Routes>
      </MemoryRouter>,
    );
    expect(screen.getByRole('heading', { name: 'ورود' })).toBeInTheDocument();
    const pictures = screen.getAllByRole('img', { name: 'QiroDesk' }).map((image) => image.getAttribute('src'));
    expect(pictures).toEqual(['/assets/logo.svg', '/assets/bg-auth.jpg']);
  });
});

describe('FileSizeText', () => {
  it.each([
    [1536, '1.5 KB'],
    [-1, '0 B'],
    [Number.NaN, '0 B'],
    [null, '0 B'],
  ])('shows %s as %s, left to right in Latin figures', (bytes, expected) => {
    render(<FileSizeText bytes={bytes} />);
    const size = screen.getByText(expected);
    expect(size).toHaveAttribute('dir', 'ltr');
    expect(size).toHaveClass('en-font', 'tabular-nums');
  });

  it('shows a written size as it is', () => {
    render(<FileSizeText text="2 MB" bytes={5} />);
    expect(screen.getByText('2 MB')).toBeInTheDocument();
  });
});
