// The pill above two or more ordinary cards that hides them all at once.
import { XIcon } from 'lucide-react';
import { Button } from '../../app/kit/button';

export function DismissAllButton({ label, onDismissAll }: { label: string; onDismissAll(): void }) {
  return (
    <Button type="button" variant="secondary" size="sm" className="self-center rounded-full shadow-md" onClick={onDismissAll}>
      <XIcon aria-hidden />
      {label}
    </Button>
  );
}
