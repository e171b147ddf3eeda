import { useTheme } from 'next-themes';
import { useEffect, useRef, useState } from 'react';
import {
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSub,
  DropdownMenuSubContent,
  DropdownMenuSubTrigger,
} from '../dropdown-menu';
import { kitMessages } from '../messages';
import { isThemeChoice, type ThemeChoice } from './theme-provider';
import { loggableError } from '../../api/loggable-error';

export type ThemeMenuProps = {
  /** The theme stored with the signed-in profile, if any. */
  profileTheme?: string | null;
  /** Stores a choice with the profile; absent when nobody is signed in. */
  saveTheme?: (theme: ThemeChoice) => Promise<unknown>;
};

const entries: { value: ThemeChoice; label: string }[] = [
  { value: 'light', label: kitMessages.themeLight },
  { value: 'dark', label: kitMessages.themeDark },
  { value: 'system', label: kitMessages.themeSystem },
];

/** The theme sub-menu of the user menu. */
export function ThemeMenu({ profileTheme, saveTheme }: ThemeMenuProps) {
  const { theme, setTheme } = useTheme();
  const [mounted, setMounted] = useState(false);
  const latestChoice = useRef<string | undefined>(theme);

  useEffect(() => setMounted(true), []);

  useEffect(() => {
    latestChoice.current = theme;
  }, [theme]);

  useEffect(() => {
    if (mounted && isThemeChoice(profileTheme)) setTheme(profileTheme);
  }, [mounted, profileTheme, setTheme]);

  // The stored theme is only known in the browser, so nothing is drawn before mounting.
  if (!mounted) return null;

  const choose = (value: string) => {
    if (!isThemeChoice(value)) return;
    const previous = theme;
    setTheme(value);
    latestChoice.current = value;
    if (!saveTheme) return;
    saveTheme(value).catch((error: unknown) => {
      console.error('Failed to save theme preference:', loggableError(error));
      // Undo only while this choice is still the one shown.
      if (previous !== undefined && latestChoice.current === value) setTheme(previous);
    });
  };

  return (
    <DropdownMenuSub>
      <DropdownMenuSubTrigger>{kitMessages.themeMenu}</DropdownMenuSubTrigger>
      <DropdownMenuSubContent>
        <DropdownMenuRadioGroup value={theme} onValueChange={choose}>
          {entries.map((entry) => (
            <DropdownMenuRadioItem key={entry.value} value={entry.value}>
              {entry.label}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuSubContent>
    </DropdownMenuSub>
  );
}
