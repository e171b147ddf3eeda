// Identifier and time shapes shared by every service contract. They mirror the service's
// wire formats: lower-case UUIDs of versions 1 to 8 and UTC timestamps with milliseconds.
import { z } from 'zod';

const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const TIMESTAMP_PATTERN = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

// Every pattern-checked text of the contracts is made here, so the message and the description
// that the service's schema catalogue shows travel together.
function patternText(pattern: RegExp, message: string, description: string) {
  return z.string().regex(pattern, { message }).describe(description);
}

export const uuidSchema = patternText(UUID_PATTERN, 'must be a UUID', 'RFC 9562 UUID');

// The same rule for an identifier taken out of a request path.
export const idParamSchema = patternText(UUID_PATTERN, 'must be a UUID', 'Resource identifier');

// Only the shape is checked, not the calendar.
export const timestampSchema = patternText(
  TIMESTAMP_PATTERN,
  'must be an RFC 3339 UTC timestamp with milliseconds, e.g. 2026-08-01T14:12:33.879Z',
  'RFC 3339 UTC timestamp, millisecond precision',
);

export type Uuid = z.output<typeof uuidSchema>;
export type Timestamp = z.output<typeof timestampSchema>;
