import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { Outlet, type RouteObject } from 'react-router';
import { prepareBrowser } from '../kit/test-environment';
import { configureTestOrganization, makeAuth, makeProfile, renderRoutes, resetShellFlags } from '../routes/test-support';
import { PanelLayout } from './PanelLayout';
import { RAIL_DENSITY_KEY, readRailDensity } from './rail-density';
import { RailNavigation } from './RailNavigation';
import { RailStatusProvider, type RailStatus } from './rail-status';

function railRoutes(status: Partial<RailStatus>): RouteObject[] {
  return [
    {
      element: (
        <RailStatusProvider value={status}>
          <RailNavigation orientation="vertical" />
          <Outlet />
        </RailStatusProvider>
      ),
      children: [{ path: '*', element: null }],
    },
  ];
}

const panelRoutes: RouteObject[] = [{ path: '/panel', element: <PanelLayout />, children: [{ path: '*', element: <p>page</p> }] }];

beforeEach(() => {
  localStorage.clear();
  configureTestOrganization();
  resetShellFlags(true);
});

describe('rail badges', () => {
  it.each([
    [150, '۹۹+'],
    [100, '۹۹+'],
    [99, '۹۹'],
    [7, '۷'],
  ])('%i unread chat messages read %s', (count, text) => {
    prepareBrowser();
    renderRoutes(railRoutes({ chatUnread: count }), '/panel/chat', makeAuth(makeProfile()));
    const chat = screen.getByRole('button', { name: /گفتگو/ });
    expect(within(chat).getByText(text)).toHaveAttribute('dir', 'ltr');
  });

  it('shows no badge at 0 and the mail count on the mail item only', () => {
    prepareBrowser();
    const { container } = renderRoutes(railRoutes({ chatUnread: 0, mailUnread: 3 }), '/panel/chat', makeAuth(makeProfile()));
    const badges = container.querySelectorAll('[data-slot="rail-badge"]');
    expect(badges).toHaveLength(1);
    expect(badges[0]?.closest('[data-rail-item]')).toHaveAttribute('data-rail-item', 'messages');
    expect(badges[0]).toHaveTextContent('۳');
  });

  it('marks the item of the current path as the current page', () => {
    prepareBrowser();
    renderRoutes(railRoutes({}), '/panel/compose', makeAuth(makeProfile()));
    const current = screen.getAllByRole('button').filter((button) => button.getAttribute('aria-current') === 'page');
    expect(current.map((button) => button.dataset.railItem)).toEqual(['messages']);
  });

  it('shows a spinner on the drive item while uploads run', () => {
    prepareBrowser();
    const { container } = renderRoutes(railRoutes({ uploadsActive: true }), '/panel/chat', makeAuth(makeProfile()));
    expect(container.querySelector('[data-rail-item="files"] .animate-spin')).not.toBeNull();
    expect(container.querySelector('[data-rail-item="chat"] .animate-spin')).toBeNull();
  });

  it('navigates to the item and then runs the action', async () => {
    prepareBrowser();
    const actions: string[] = [];
    const routes: RouteObject[] = [
      { element: <><RailNavigation orientation="horizontal" onAction={() => actions.push('closed')} /><Outlet /></>, children: [{ path: '*', element: null }] },
    ];
    const { router } = renderRoutes(routes, '/panel/chat', makeAuth(makeProfile()));
    // The horizontal rail is always compact: the label is the button's name.
    fireEvent.click(screen.getByRole('button', { name: 'فضای من' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/panel/files'));
    expect(actions).toEqual(['closed']);
  });
});

describe('rail density', () => {
  it.each([
    ['compact', 'compact'],
    ['expanded', 'expanded'],
    ['COMPACT', 'expanded'],
    [null, 'expanded'],
  ])('a stored %s reads as %s', (stored, density) => {
    if (stored !== null) localStorage.setItem(RAIL_DENSITY_KEY, stored);
    expect(readRailDensity()).toBe(density);
  });

  it('starts compact at 4rem when stored so, and expanding stores it and follows the measured width', async () => {
    prepareBrowser({ width: 1280 });
    localStorage.setItem(RAIL_DENSITY_KEY, 'compact');
    const { container } = renderRoutes(panelRoutes, '/panel/chat', makeAuth(makeProfile()));
    const layout = container.querySelector<HTMLElement>('[data-slot="panel-layout"]')!;
    const rail = container.querySelector<HTMLElement>('[data-slot="app-rail"]')!;
    expect(rail).toHaveAttribute('data-density', 'compact');
    expect(layout.style.getPropertyValue('--app-rail-width')).toBe('4rem');

    rail.getBoundingClientRect = () => ({ width: 87.2 }) as DOMRect;
    expect(screen.getByRole('button', { name: 'گسترده' })).toHaveAttribute('aria-pressed', 'false');
    fireEvent.click(screen.getByRole('button', { name: 'گسترده' }));
    await waitFor(() => expect(rail).toHaveAttribute('data-density', 'expanded'));
    expect(localStorage.getItem(RAIL_DENSITY_KEY)).toBe('expanded');
    await waitFor(() => expect(layout.style.getPropertyValue('--app-rail-width')).toBe('88px'));
    expect(screen.getByRole('button', { name: 'گسترده' })).toHaveAttribute('aria-pressed', 'true');
  });
});

describe('small screens', () => {
  it('hides the rail, names the area in the header and puts the rail and the user menu in the sheet', async () => {
    prepareBrowser({ width: 700 });
    const { container, router } = renderRoutes(panelRoutes, '/panel/files', makeAuth(makeProfile()));
    expect(container.querySelector('[data-slot="app-rail"]')).toBeNull();
    const header = await waitFor(() => {
      const found = container.querySelector('[data-slot="small-screen-header"]');
      expect(found).not.toBeNull();
      return found as HTMLElement;
    });
    expect(header).toHaveTextContent('فضای من');

    fireEvent.click(within(header).getByRole('button', { name: 'باز کردن منو' }));
    const sheet = await screen.findByRole('dialog');
    const rail = await within(sheet).findByRole('navigation', { name: 'دسترسی سریع' });
    expect(within(sheet).getByRole('button', { name: 'سارا احمدی' })).toBeInTheDocument();
    fireEvent.click(within(rail).getByRole('button', { name: 'تقویم' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/panel/calendar'));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  });

  it('leaves the header out on a conversation', () => {
    prepareBrowser({ width: 700 });
    const { container } = renderRoutes(panelRoutes, '/panel/chat/c1', makeAuth(makeProfile()));
    expect(container.querySelector('[data-slot="small-screen-header"]')).toBeNull();
  });
});
