// The note colours: the light palette (its order is the swatches' order), the dark colours by
// base name, and the resolution of a note's stored colours for the current theme.
import type { StickyNoteColors } from './contracts';

export const STICKY_NOTE_PALETTE: readonly StickyNoteColors[] = [
  { id: 'color-yellow', colorHeader: '#FFEFBE', colorBody: '#FFF5DF', colorText: '#18181A' },
  { id: 'color-green', colorHeader: '#AFDA9F', colorBody: '#BCDEAF', colorText: '#18181A' },
  { id: 'color-blue', colorHeader: '#9BD1DE', colorBody: '#A6DCE9', colorText: '#18181A' },
  { id: 'color-purple', colorHeader: '#FED0FD', colorBody: '#FEE5FD', colorText: '#18181A' },
  { id: 'color-red', colorHeader: '#FFADAD', colorBody: '#FFC9C9', colorText: '#18181A' },
  { id: 'color-gray', colorHeader: '#D4D4D8', colorBody: '#E4E4E7', colorText: '#18181A' },
];

const DARK: Record<string, Omit<StickyNoteColors, 'id'>> = {
  yellow: { colorHeader: '#F2C94C', colorBody: '#E0B83A', colorText: '#2A2108' },
  green: { colorHeader: '#7BC96F', colorBody: '#5FB355', colorText: '#142414' },
  blue: { colorHeader: '#5BB8D4', colorBody: '#3FA3C4', colorText: '#0F2429' },
  purple: { colorHeader: '#E89AD8', colorBody: '#D47BC4', colorText: '#2A1228' },
  red: { colorHeader: '#FF4E4E', colorBody: '#E64545', colorText: '#18181A' },
  orange: { colorHeader: '#FF4E4E', colorBody: '#E64545', colorText: '#18181A' },
  gray: { colorHeader: '#8A8A90', colorBody: '#6E6E74', colorText: '#F4F4F5' },
};

export const DEFAULT_NOTE_COLORS = STICKY_NOTE_PALETTE[0]!;

export const colorBaseName = (id: string): string => id.replace(/^color-/, '');

export function resolveNoteColors(colors: StickyNoteColors, dark: boolean): StickyNoteColors {
  const base = colorBaseName(colors.id);
  if (dark) {
    const entry = DARK[base];
    return entry ? { id: colors.id, ...entry } : colors;
  }
  return STICKY_NOTE_PALETTE.find((swatch) => colorBaseName(swatch.id) === base) ?? colors;
}
