// The players' arithmetic: waveform bars, clock texts, seek ratios, rail keys, speeds and titles.
export const VOICE_BARS = 44;
export const RAIL_KEY_STEP_SECONDS = 5;
export const SPEEDS = [1, 1.5, 2] as const;
export type PlaybackSpeed = (typeof SPEEDS)[number];

function decodeBase64(text: string): Uint8Array {
  try {
    const binary = atob(text);
    return Uint8Array.from(binary, (char) => char.charCodeAt(0));
  } catch {
    return new Uint8Array(0);
  }
}

// Heights 0..1 of the voice note's bars from its stored outline of bytes.
export function waveformBars(waveform: string | null | undefined, count = VOICE_BARS): number[] {
  const samples = waveform ? decodeBase64(waveform) : new Uint8Array(0);
  const n = samples.length;
  if (n === 0) return Array.from({ length: count }, () => 0.16);
  const maxima = Array.from({ length: count }, (_, index) => {
    const from = Math.floor((index * n) / count);
    const to = Math.max(from + 1, Math.floor(((index + 1) * n) / count));
    let peak = 0;
    for (let at = from; at < Math.min(to, n); at += 1) peak = Math.max(peak, samples[at]!);
    return peak;
  });
  const largest = Math.max(...maxima);
  if (largest === 0) return maxima.map(() => 0.15);
  return maxima.map((value) => 0.14 + 0.86 * (value / largest));
}

export function formatTrackTime(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds <= 0) return '0:00';
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

export const clampRatio = (ratio: number) => (Number.isFinite(ratio) ? Math.min(1, Math.max(0, ratio)) : 0);

// The pointer's share of the rail's width, left to right whatever the page's direction.
export const pointerRatio = (clientX: number, rect: { left: number; width: number }) => (rect.width > 0 ? clampRatio((clientX - rect.left) / rect.width) : 0);

export type RailKeyAction = { kind: 'seek'; ratio: number } | { kind: 'toggle' } | null;

export function railKeyAction(key: string, position: number, duration: number): RailKeyAction {
  if (key === ' ' || key === 'Enter') return { kind: 'toggle' };
  if (!(duration > 0)) return null;
  const to = (seconds: number): RailKeyAction => ({ kind: 'seek', ratio: clampRatio(seconds / duration) });
  switch (key) {
    case 'ArrowRight':
      return to(position + RAIL_KEY_STEP_SECONDS);
    case 'ArrowLeft':
      return to(position - RAIL_KEY_STEP_SECONDS);
    case 'Home':
      return to(0);
    case 'End':
      return to(duration);
    default:
      return null;
  }
}

export const nextSpeed = (speed: number): PlaybackSpeed => SPEEDS[(SPEEDS.indexOf(speed as PlaybackSpeed) + 1) % SPEEDS.length]!;

// An audio file's title: its title tag, else its name without a short final extension.
export function audioFileTitle(fileName: string, tagTitle?: string | null): string {
  const tag = tagTitle?.trim();
  if (tag) return tag;
  return fileName.replace(/\.[\p{L}\p{N}]{1,5}$/u, '') || fileName;
}

export const progressOf = (position: number, duration: number) => (duration > 0 ? clampRatio(position / duration) : 0);
