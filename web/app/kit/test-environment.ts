// Browser interfaces that jsdom lacks and the primitives touch. Imported by kit tests only.
import { cleanup } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

// Testing Library unmounts by itself only where the test runner exposes globals.
afterEach(() => cleanup());

// Simulated pointer and keyboard sessions in jsdom are slow on a busy machine; the first test
// of a file also pays for loading the primitives.
vi.setConfig({ testTimeout: 20_000 });

class ResizeObserverStandIn {
  observe() {}
  unobserve() {}
  disconnect() {}
}

/** Gives jsdom what the primitives call, and a window of the given width. */
export function prepareBrowser({ width = 1280 }: { width?: number } = {}): void {
  globalThis.ResizeObserver ??= ResizeObserverStandIn as unknown as typeof ResizeObserver;
  const element = window.HTMLElement.prototype;
  element.hasPointerCapture ??= () => false;
  element.releasePointerCapture ??= () => {};
  element.scrollIntoView ??= () => {};
  Object.defineProperty(window, 'innerWidth', { configurable: true, writable: true, value: width });
  window.matchMedia = vi.fn((query: string) => {
    const maxWidth = /max-width:\s*(\d+)px/.exec(query);
    return {
      matches: maxWidth ? window.innerWidth <= Number(maxWidth[1]) : false,
      media: query,
      onchange: null,
      addEventListener: () => {},
      removeEventListener: () => {},
      addListener: () => {},
      removeListener: () => {},
      dispatchEvent: () => false,
    } as MediaQueryList;
  });
}
