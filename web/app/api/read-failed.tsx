// The one rule of every screen that reads something from the service: a read that failed with
// nothing to show is not an empty answer. It shows the kit's failed-load notice with why (the
// service's code, an unreadable answer or no answer at all) and a retry; a failed refetch of
// what is already shown leaves it shown.
import { LoadFailed } from '../kit/load-failed';
import { apiErrorMessage } from './api-errors';

export interface ReadState {
  isError: boolean;
  data: unknown;
  error: unknown;
  refetch(): unknown;
}

/** A failed read with the title its screen gives it. */
export interface ReadFailure {
  read: ReadState;
  title: string;
}

/** The first of the reads that failed with nothing to show, else null. */
export function failedRead(...reads: ReadState[]): ReadState | null {
  return reads.find((read) => read.isError && read.data === undefined) ?? null;
}

export function ReadFailed({ read, title, className }: { read: ReadState; title: string; className?: string }) {
  return <LoadFailed className={className ?? 'm-2 w-auto'} title={title} detail={apiErrorMessage(read.error)} onRetry={() => void read.refetch()} />;
}
