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
import { isThemeChoice, useThemeChoices, type ThemeChoice } from './theme-provider';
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
  const choices = useThemeChoices();
  // The library hands out a new setter with every theme; the profile's theme is applied when the
  // profile brings one, not again after each choice.
  const applyTheme = useRef(setTheme);
  applyTheme.current = setTheme;

  useEffect(() => setMounted(true), []);

  // A profile read while a choice is being saved still holds the theme before it.
  useEffect(() => {
    if (mounted && choices.saving === 0 && isThemeChoice(profileTheme)) applyTheme.current(profileTheme);
  }, [mounted, profileTheme, choices]);

  // The stored theme is only known in the browser, so nothing is drawn before mounting.
  if (!mounted) return null;

  const choose = (value: string) => {
    if (!isThemeChoice(value)) return;
    const previous = theme;
    setTheme(value);
    choices.latest = value;
    if (!saveTheme) return;
    choices.saving += 1;
    saveTheme(value)
      .catch((error: unknown) => {
        console.error('Failed to save theme preference:', loggableError(error));
        // Undo only while this choice is still the one shown.
        if (previous !== undefined && choices.latest === value) applyTheme.current(previous);
      })
      .finally(() => void (choices.saving -= 1));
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
