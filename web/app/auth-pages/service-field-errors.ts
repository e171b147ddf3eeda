// A validation failure the service answers names its fields by JSON pointer ("/currentPassword"):
// the form marks those fields, and the page's message says "fix the marked items" only when
// something is marked.
import type { FieldValues, Path, UseFormSetError } from 'react-hook-form';
import { apiErrorCode, apiErrorMessage, apiErrorProblem } from '../api/api-errors';
import { authMessages as text } from './messages';

// Marks every field of `texts` that the failure names, with its text; gives how many.
export function markServiceFieldErrors<T extends FieldValues>(
  setError: UseFormSetError<T>,
  error: unknown,
  texts: Partial<Record<Path<T>, string>>,
): number {
  const marked = new Set<string>();
  for (const { pointer } of apiErrorProblem(error)?.errors ?? []) {
    const field = pointer.replace(/^\//, '');
    const message = Object.hasOwn(texts, field) ? texts[field as Path<T>] : undefined;
    if (message === undefined || marked.has(field)) continue;
    marked.add(field);
    setError(field as Path<T>, { type: 'server', message }, { shouldFocus: marked.size === 1 });
  }
  return marked.size;
}

export function serviceFailureText(error: unknown, markedFields: number): string {
  if (apiErrorCode(error) === 'VALIDATION_FAILED' && markedFields === 0) return text.notAccepted;
  return apiErrorMessage(error);
}
