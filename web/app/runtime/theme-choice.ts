// The theme for windows that draw outside the main page's theme provider, which writes the key.
import { THEME_STORAGE_KEY } from '../kit/theme/theme-storage-key';
import { readStorage } from './safe-storage';

export function readThemeChoice(): 'dark' | 'light' {
  const stored = readStorage(THEME_STORAGE_KEY);
  if (stored === 'dark' || stored === 'light') return stored;
  const prefersDark =
    typeof window !== 'undefined' &&
    typeof window.matchMedia === 'function' &&
    window.matchMedia('(prefers-color-scheme: dark)').matches;
  return prefersDark ? 'dark' : 'light';
}
