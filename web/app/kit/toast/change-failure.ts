// The usual reporting of a failed change request. Retryable failures (no answer, or status
// 500 and above) are left to the query client's own toast, cancellations show nothing, and
// everything else shows the text of the service's error code, or the feature's sentence.
import { toast } from 'sonner';

/** How a thrown value reads; the API client's error functions answer these questions. */
export type FailureReading = {
  isCancelled: (error: unknown) => boolean;
  isRetryable: (error: unknown) => boolean;
  /** The service's error code, or null when it sent none. */
  code: (error: unknown) => string | null;
  /** The Persian text for the error's code. */
  message: (error: unknown) => string;
};

/** The text to toast for a failed change, or null when nothing is shown here. */
export function changeFailureText(error: unknown, fallback: string, reading: FailureReading): string | null {
  if (reading.isCancelled(error) || reading.isRetryable(error)) return null;
  return reading.code(error) !== null ? reading.message(error) : fallback;
}

export type ChangeFailureReporter = (error: unknown, fallback: string) => void;

/** The error handler features give their change requests, bound once to the error reading. */
export function createChangeFailureReporter(reading: FailureReading): ChangeFailureReporter {
  return (error, fallback) => {
    const text = changeFailureText(error, fallback, reading);
    if (text !== null) toast.error(text);
  };
}
