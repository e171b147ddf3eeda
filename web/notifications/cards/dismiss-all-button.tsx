// The pill above two or more ordinary cards that hides them all at once.
import { XIcon } from 'lucide-react';
import { PressableButton } from './pressable-button';

export function DismissAllButton({ label, onDismissAll }: { label: string; onDismissAll(): void }) {
  return (
    <PressableButton variant="secondary" size="sm" ripple className="pointer-events-auto self-center rounded-full shadow-md" onClick={onDismissAll}>
      <XIcon aria-hidden />
      {label}
    </PressableButton>
  );
}
