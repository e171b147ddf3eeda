import { useEffect, useState } from 'react';

export const MOBILE_BREAKPOINT_PX = 768;

/** Whether the window is narrower than 768 px; false until the first measurement. */
export function useIsMobile(): boolean {
  const [isMobile, setIsMobile] = useState<boolean | undefined>(undefined);

  useEffect(() => {
    const measure = () => setIsMobile(window.innerWidth < MOBILE_BREAKPOINT_PX);
    measure();
    if (typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia(`(max-width: ${MOBILE_BREAKPOINT_PX - 1}px)`);
    query.addEventListener('change', measure);
    return () => query.removeEventListener('change', measure);
  }, []);

  return isMobile ?? false;
}
