// An organisation's initials and the gradient behind them, both derived from its title.

// Two or more words: the first letters of the first two; else the first two characters.
export function organizationInitials(title: string): string {
  const words = title.trim().split(/\s+/).filter(Boolean);
  const initials = words.length >= 2 ? `${words[0]?.[0] ?? ''}${words[1]?.[0] ?? ''}` : (words[0] ?? '').slice(0, 2);
  return initials.toUpperCase();
}

// h = h × 31 + unit over the UTF-16 units, as a signed 32-bit integer.
export function titleHash(title: string): number {
  let hash = 0;
  for (let index = 0; index < title.length; index += 1) hash = (Math.imul(hash, 31) + title.charCodeAt(index)) | 0;
  return hash;
}

export function organizationHues(title: string): [number, number] {
  const unsigned = titleHash(title) >>> 0;
  const first = unsigned % 360;
  const second = (first + 40 + ((unsigned >>> 16) % 40)) % 360;
  return [first, second];
}

export function organizationGradient(title: string): string {
  const [first, second] = organizationHues(title);
  return `linear-gradient(135deg, hsl(${first} 70% 50%), hsl(${second} 70% 40%))`;
}
