import { Alert, AlertDescription, AlertTitle } from './alert';
import { Button } from './button';
import { kitMessages } from './messages';

// What a list or a detail shows when its answer did not come or could not be read, so that it
// is never mistaken for one with nothing in it.
export function LoadFailed({ title, detail, onRetry, className }: { title: string; detail: string; onRetry(): void; className?: string }) {
  return (
    <Alert variant="destructive" data-slot="load-failed" className={className}>
      <AlertTitle>{title}</AlertTitle>
      <AlertDescription className="flex flex-col items-start gap-2">
        {detail}
        <Button variant="outline" size="sm" onClick={onRetry}>
          {kitMessages.loadFailedRetry}
        </Button>
      </AlertDescription>
    </Alert>
  );
}
