import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { prepareBrowser } from '../test-environment';
import { Sidebar, SidebarContent } from './sidebar';
import { SidebarMenu, SidebarMenuButton, SidebarMenuItem, skeletonBarWidth } from './sidebar-menu';
import { SidebarProvider, useSidebar, type SidebarProviderProps } from './sidebar-provider';

function Toggle() {
  const { toggleSidebar, state, openMobile } = useSidebar();
  return (
    <button type="button" onClick={toggleSidebar}>
      {`toggle ${state} ${openMobile ? 'sheet-open' : 'sheet-closed'}`}
    </button>
  );
}

function Panel(props: Omit<SidebarProviderProps, 'children'> & { collapsible?: 'offcanvas' | 'icon' | 'none' }) {
  const { collapsible = 'icon', ...provider } = props;
  return (
    <SidebarProvider {...provider}>
      <Sidebar side="right" variant="inset" collapsible={collapsible}>
        <SidebarContent>
          <SidebarMenu>
            <SidebarMenuItem>
              <SidebarMenuButton tooltip="گفتگو">گفتگو</SidebarMenuButton>
            </SidebarMenuItem>
          </SidebarMenu>
        </SidebarContent>
      </Sidebar>
      <Toggle />
    </SidebarProvider>
  );
}

const outer = () => document.querySelector('[data-slot="sidebar"]') as HTMLElement;

describe('SidebarProvider', () => {
  it('refuses useSidebar outside it', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Toggle />)).toThrow('useSidebar must be used within a SidebarProvider.');
  });

  it('starts open and collapses to icons on a wide screen', async () => {
    prepareBrowser({ width: 1280 });
    render(<Panel />);
    expect(outer()).toHaveAttribute('data-state', 'expanded');
    expect(outer()).toHaveAttribute('data-collapsible', '');
    expect(outer()).toHaveAttribute('data-variant', 'inset');
    expect(outer()).toHaveAttribute('data-side', 'right');
    await userEvent.click(screen.getByRole('button', { name: /toggle/ }));
    expect(outer()).toHaveAttribute('data-state', 'collapsed');
    expect(outer()).toHaveAttribute('data-collapsible', 'icon');
  });

  it('starts closed with defaultOpen false', () => {
    prepareBrowser({ width: 1280 });
    render(<Panel defaultOpen={false} />);
    expect(outer()).toHaveAttribute('data-state', 'collapsed');
  });

  it('leaves the state to a parent that passes onOpenChange', async () => {
    prepareBrowser({ width: 1280 });
    const onOpenChange = vi.fn();
    render(<Panel open onOpenChange={onOpenChange} />);
    await userEvent.click(screen.getByRole('button', { name: /toggle/ }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
    expect(outer()).toHaveAttribute('data-state', 'expanded');
  });

  it('sets the width variables on the wrapper, letting the caller override them', () => {
    prepareBrowser({ width: 1280 });
    render(<Panel style={{ '--sidebar-width': '18rem' } as React.CSSProperties} />);
    const wrapper = document.querySelector('[data-slot="sidebar-wrapper"]') as HTMLElement;
    expect(wrapper.style.getPropertyValue('--sidebar-width')).toBe('18rem');
    expect(wrapper.style.getPropertyValue('--sidebar-width-icon')).toBe('3rem');
  });

  it('draws a plain column when it cannot collapse', () => {
    prepareBrowser({ width: 1280 });
    render(<Panel collapsible="none" />);
    expect(outer()).not.toHaveAttribute('data-state');
    expect(document.querySelector('[data-slot="sidebar-container"]')).toBeNull();
  });
});

describe('sidebar on a small screen', () => {
  it('is a sheet with a hidden title, toggled by toggleSidebar, handing focus back on close', async () => {
    prepareBrowser({ width: 700 });
    render(<Panel />);
    expect(screen.queryByRole('dialog')).toBeNull();
    const toggle = screen.getByRole('button', { name: /toggle/ });
    toggle.focus();
    await userEvent.click(toggle);
    const sheet = screen.getByRole('dialog', { name: 'منوی کناری' });
    expect(sheet).toHaveAccessibleDescription('پیوندهای این بخش');
    expect(sheet).toHaveAttribute('data-mobile', 'true');
    expect(sheet.style.getPropertyValue('--sidebar-width')).toBe('18rem');
    // The desktop state is untouched.
    expect(toggle).toHaveTextContent('toggle expanded sheet-open');
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(toggle).toHaveFocus();
  });

  it('does not chase a focused element that has left the page', async () => {
    prepareBrowser({ width: 700 });
    function Opener() {
      const { setOpenMobile } = useSidebar();
      return (
        <button type="button" id="opener" onClick={() => setOpenMobile(true)}>
          opener
        </button>
      );
    }
    render(
      <SidebarProvider>
        <Sidebar>متن</Sidebar>
        <Opener />
      </SidebarProvider>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'opener' }));
    act(() => document.getElementById('opener')?.remove());
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('menu button tooltip', () => {
  afterEach(() => vi.useRealTimers());

  const hoverChat = () => {
    vi.useFakeTimers();
    const button = document.querySelector('[data-slot="sidebar-menu-button"]') as HTMLElement;
    fireEvent.pointerMove(button, { pointerType: 'mouse' });
    act(() => vi.advanceTimersByTime(10));
  };

  it('shows only while the sidebar is collapsed, at once, on the right', () => {
    prepareBrowser({ width: 1280 });
    render(<Panel defaultOpen={false} />);
    hoverChat();
    const tooltip = screen.getByRole('tooltip');
    expect(tooltip).toHaveTextContent('گفتگو');
    expect(document.querySelector('[data-slot="tooltip-content"]')).toHaveAttribute('data-side', 'right');
  });

  it('stays hidden while the sidebar is expanded', () => {
    prepareBrowser({ width: 1280 });
    render(<Panel />);
    hoverChat();
    expect(screen.queryByRole('tooltip')).toBeNull();
  });
});

describe('skeletonBarWidth', () => {
  it.each([
    [0, '50%'],
    [0.5, '70%'],
    [0.9999, '89%'],
  ])('maps %s to %s', (random, width) => {
    expect(skeletonBarWidth(() => random)).toBe(width);
  });
});
