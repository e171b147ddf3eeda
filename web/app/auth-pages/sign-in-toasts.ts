// The toasts of failed sign-in attempts stay only until a sign-in succeeds.
import { toast } from '../kit/toast/toaster';

const failures = new Set<string | number>();

export function showSignInFailure(message: string): void {
  failures.add(toast.error(message));
}

export function dismissSignInFailures(): void {
  for (const id of failures) toast.dismiss(id);
  failures.clear();
}
