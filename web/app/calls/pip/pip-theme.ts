// The theme the pop-out window draws in: the stored choice, else the system's preference.
import { THEME_STORAGE_KEY } from '../../kit/theme/theme-provider';

export function pipTheme(): 'light' | 'dark' {
  let stored: string | null = null;
  try {
    stored = localStorage.getItem(THEME_STORAGE_KEY);
  } catch {
    stored = null;
  }
  if (stored === 'dark' || stored === 'light') return stored;
  return typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
}
