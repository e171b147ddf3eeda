// How far the visual viewport's bottom sits above the layout viewport's (an on-screen keyboard),
// followed with a 200 ms debounce while `active`.
import debounce from 'lodash.debounce';
import { useEffect, useState } from 'react';

export const VIEWPORT_DEBOUNCE_MS = 200;

export function useVisualViewportBottom(active: boolean): number {
  const [bottom, setBottom] = useState(0);
  useEffect(() => {
    const viewport = window.visualViewport;
    if (!active || !viewport) return;
    const measure = debounce(() => setBottom(Math.max(0, window.innerHeight - viewport.height - viewport.offsetTop)), VIEWPORT_DEBOUNCE_MS);
    measure();
    viewport.addEventListener('resize', measure);
    viewport.addEventListener('scroll', measure);
    return () => {
      measure.cancel();
      viewport.removeEventListener('resize', measure);
      viewport.removeEventListener('scroll', measure);
    };
  }, [active]);
  return bottom;
}

// Scrolls the page so the caret is not hidden behind a toolbar of `toolbarHeight` at the bottom.
export function keepCaretAboveToolbar(caretTop: number, toolbarHeight: number): void {
  const viewportHeight = window.visualViewport?.height ?? window.innerHeight;
  if (caretTop < viewportHeight - toolbarHeight) return;
  const target = Math.max(viewportHeight / 2, toolbarHeight);
  window.scrollBy({ top: caretTop - target, behavior: 'smooth' });
}
