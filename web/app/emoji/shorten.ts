// Shortening by code points (never inside a surrogate pair); a joiner left dangling at the cut
// would glue the ellipsis to the emoji before it, so trailing joiners go.
export interface Shortened {
  text: string;
  shortened: boolean;
}

export function shortenByCodePoints(text: string, maxLength: number | undefined): Shortened {
  if (maxLength === undefined) return { text, shortened: false };
  if (maxLength <= 0) return { text: '', shortened: text !== '' };
  const points = Array.from(text);
  if (points.length <= maxLength) return { text, shortened: false };
  return { text: points.slice(0, maxLength).join('').replace(/\u200d+$/u, ''), shortened: true };
}
