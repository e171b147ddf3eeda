import { ThemeProvider as ThemesProvider } from 'next-themes';
import { createContext, useContext, useRef, type ReactNode } from 'react';
import { THEME_STORAGE_KEY } from './theme-storage-key';

export const THEME_CHOICES = ['light', 'dark', 'system'] as const;
export type ThemeChoice = (typeof THEME_CHOICES)[number];

export function isThemeChoice(value: unknown): value is ThemeChoice {
  return typeof value === 'string' && (THEME_CHOICES as readonly string[]).includes(value);
}

/**
 * Sets "light" or "dark" on the document element, follows the system while "system" is
 * chosen, switches without transitions and follows choices made in other windows.
 */
export function ThemeProvider({ children }: { children: ReactNode }) {
  const choices = useRef<ThemeChoices>({ latest: undefined, saving: 0 });
  return (
    <ThemeChoicesContext value={choices.current}>
      <ThemesProvider
        attribute="class"
        defaultTheme="system"
        enableSystem
        disableTransitionOnChange
        storageKey={THEME_STORAGE_KEY}
        // The library's inline script only helps server rendering; the page draws on the
        // client under a policy without inline scripts, so it is marked as inert data.
        scriptProps={{ type: 'application/json' }}
      >
        {children}
      </ThemesProvider>
    </ThemeChoicesContext>
  );
}

/**
 * The menu's choices for the page's life rather than the menu's, which is mounted anew each time
 * it opens: the latest choice, and how many choices are still being saved with the profile.
 */
export interface ThemeChoices {
  latest: string | undefined;
  saving: number;
}

const ThemeChoicesContext = createContext<ThemeChoices | null>(null);

export function useThemeChoices(): ThemeChoices {
  const own = useRef<ThemeChoices>(null);
  return useContext(ThemeChoicesContext) ?? (own.current ??= { latest: undefined, saving: 0 });
}
