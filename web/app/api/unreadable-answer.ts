// An answer that arrived but cannot be read: truncated JSON, a captive portal's HTML page, an
// empty body, or JSON of another shape. It is a failure of the transfer, not the service's
// refusal: nothing answered the request in a form the client understands.
import type { z } from 'zod';

export class UnreadableAnswerError extends Error {
  override name = 'UnreadableAnswerError';

  constructor(readonly path: string) {
    super(`The answer of ${path} could not be read`);
  }
}

export function readAnswer<Schema extends z.ZodType>(schema: Schema, body: unknown, path: string): z.output<Schema> {
  const parsed = schema.safeParse(body);
  if (!parsed.success) throw new UnreadableAnswerError(path);
  return parsed.data;
}
