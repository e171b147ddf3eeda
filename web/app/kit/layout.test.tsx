import { render, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { layoutInPaneOrder, ResizableHandle, ResizablePanel, ResizablePanelGroup } from './resizable';
import { prepareBrowser } from './test-environment';
import { useIsMobile } from './use-is-mobile';

describe('useIsMobile', () => {
  it.each([
    [700, true],
    [767, true],
    [768, false],
    [1280, false],
  ])('a window %s px wide → %s', (width, expected) => {
    prepareBrowser({ width });
    const { result } = renderHook(() => useIsMobile());
    expect(result.current).toBe(expected);
  });
});

describe('resizable panes', () => {
  it('reports sizes in the order the panes stand, whatever the order of the layout record', () => {
    const group = document.createElement('div');
    group.innerHTML = '<div data-panel id="list"></div><div data-separator></div><div data-panel id="reader"></div>';
    expect(layoutInPaneOrder(group, { reader: 70, list: 30 })).toEqual([30, 70]);
    expect(layoutInPaneOrder(null, { list: 30, reader: 70 })).toEqual([30, 70]);
  });

  it('lays out a vertical group with a grip and percentage sizes', () => {
    prepareBrowser();
    const { container } = render(
      <ResizablePanelGroup direction="vertical">
        <ResizablePanel id="top" defaultSize={40} minSize={20}>
          بالا
        </ResizablePanel>
        <ResizableHandle withHandle />
        <ResizablePanel id="bottom" defaultSize={60}>
          پایین
        </ResizablePanel>
      </ResizablePanelGroup>,
    );
    const group = container.firstElementChild as HTMLElement;
    expect(group).toHaveAttribute('data-direction', 'vertical');
    expect(group.querySelectorAll('[data-panel]')).toHaveLength(2);
    expect(container.querySelector('[role="separator"] svg')).not.toBeNull();
  });
});
