// What a failed write of a management page shows: the usual change-failure text, except that a
// deletion of something already gone is news, not an error.
import { toast } from 'sonner';
import { changeFailureText } from '../kit/toast/change-failure';
import { apiErrorCode, isRetryableApiError } from './api-errors';
import { apiFailureReading } from './report-change-failure';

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
  if (alreadyGone && !isRetryableApiError(error) && apiErrorCode(error) === 'NOT_FOUND') return { kind: 'already-gone', text: alreadyGone };
  const text = changeFailureText(error, fallback, apiFailureReading);
  return text === null ? { kind: 'left-to-global-toast' } : { kind: 'error', text };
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
