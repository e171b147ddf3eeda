// Identifier and time shapes shared by every service contract. They mirror the service's
// wire formats: lower-case UUIDs of versions 1 to 8 and UTC timestamps with milliseconds.
import { z } from 'zod';

const UUID_PATTERN = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-8][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const TIMESTAMP_PATTERN = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;

export const uuidSchema = z.string().regex(UUID_PATTERN, { message: 'must be a UUID' });

// Only the shape is checked, not the calendar.
export const timestampSchema = z.string().regex(TIMESTAMP_PATTERN, {
  message: 'must be an RFC 3339 UTC timestamp with milliseconds, e.g. 2026-08-01T14:12:33.879Z',
});

export type Uuid = z.output<typeof uuidSchema>;
export type Timestamp = z.output<typeof timestampSchema>;
