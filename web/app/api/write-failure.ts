// What a failed write of a management page shows. Retryable failures are the global error
// toast's; a deletion of something already gone is news, not an error.
import { toast } from 'sonner';
import { apiErrorCode, apiErrorMessage, isRetryableApiError } from './api-errors';

export type WriteFailureReport =
  | { kind: 'left-to-global-toast' }
  | { kind: 'already-gone'; text: string }
  | { kind: 'error'; text: string };

export interface WriteFailureTexts {
  // Shown when the failure carries no error code.
  fallback: string;
  // Shown, as information, when a deletion finds its target gone.
  alreadyGone?: string;
}

export function writeFailureReport(error: unknown, { fallback, alreadyGone }: WriteFailureTexts): WriteFailureReport {
  if (isRetryableApiError(error)) return { kind: 'left-to-global-toast' };
  const code = apiErrorCode(error);
  if (code === 'NOT_FOUND' && alreadyGone) return { kind: 'already-gone', text: alreadyGone };
  return { kind: 'error', text: code ? apiErrorMessage(error) : fallback };
}

// Shows the report; a target found gone reloads the list it was in.
export function showWriteFailure(report: WriteFailureReport, reloadList: () => unknown): void {
  if (report.kind === 'already-gone') {
    void reloadList();
    toast.info(report.text);
  } else if (report.kind === 'error') {
    toast.error(report.text);
  }
}
