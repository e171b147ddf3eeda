// Text rules shared by the notification records. Lengths count UTF-16 code units, as the
// service and the toast window measure them: an emoji outside the basic plane counts 2.
import { z } from 'zod';

// Zod's own string lengths count code points, so every limit here is a plain `.length` check.
export function utf16Length(min: number, max: number, message?: string) {
  return z.string().refine((value) => value.length >= min && value.length <= max, {
    message: message ?? `must be ${min} to ${max} UTF-16 code units`,
  });
}

// C0 controls and DEL; the C1 range (128-159) is allowed on purpose.
const CONTROL_CHARACTER = /[\u0000-\u001f\u007f]/;

export function displayTextSchema(max: number) {
  return utf16Length(1, max).refine((value) => !CONTROL_CHARACTER.test(value), {
    message: 'must not contain control characters',
  });
}

const AVATAR_MESSAGE = 'must be an https URL without control characters';

// Checked only for its prefix: the toast window loads it as an image and nothing more.
export const avatarUrlSchema = utf16Length(1, 2048, AVATAR_MESSAGE).refine(
  (value) => value.slice(0, 8).toLowerCase() === 'https://' && !CONTROL_CHARACTER.test(value),
  { message: AVATAR_MESSAGE },
);

// Not range-checked: the calendar owns what a valid date is.
export const calendarDateSchema = z.string().regex(/^[0-9]{4}-[0-9]{2}-[0-9]{2}$/, {
  message: 'must be an ISO calendar date',
});

const ORGANIZATION_LABEL = /^[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?$/;

// The tenant's domain as the desktop stores it: no trimming, no case folding.
export function isValidOrganizationId(value: string): boolean {
  if (value.length < 1 || value.length > 253) return false;
  return value.split('.').every((label) => ORGANIZATION_LABEL.test(label));
}

export const organizationIdSchema = z.string().refine(isValidOrganizationId, {
  message: 'must be an Organization ID',
});

// Identifiers of presentations and requests between windows.
export const windowMessageIdSchema = z.string().regex(/^[A-Za-z0-9._:-]{1,128}$/, {
  message: 'must be a window message identifier',
});
