// Digits and counts as a Persian reader sees them.

const PERSIAN_DIGITS = ['۰', '۱', '۲', '۳', '۴', '۵', '۶', '۷', '۸', '۹'] as const;

/** Replaces every ASCII digit of the value's text by the Persian digit of the same value. */
export function toPersianDigits(value: string | number | bigint): string {
  return String(value).replace(/[0-9]/g, (digit) => PERSIAN_DIGITS[Number(digit)] ?? digit);
}

const faNumber = new Intl.NumberFormat('fa-IR');

/** A count built as text: the fa-IR number formatter (Persian digits and separators). */
export function formatFaCount(count: number): string {
  return faNumber.format(count);
}

export const BADGE_COUNT_CAP = 99;

/**
 * The text of a counter badge, or null when no badge is shown (a count that is not above 0).
 * Counts above 99 read "99+". Persian digits unless a caller asks for Latin ones.
 */
export function formatBadgeCount(
  count: number,
  digits: 'persian' | 'latin' = 'persian',
): string | null {
  if (!Number.isFinite(count) || count <= 0) return null;
  const text = count > BADGE_COUNT_CAP ? `${BADGE_COUNT_CAP}+` : String(Math.max(1, Math.floor(count)));
  return digits === 'persian' ? toPersianDigits(text) : text;
}
