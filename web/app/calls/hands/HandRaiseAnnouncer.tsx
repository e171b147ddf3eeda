// Tells everybody in the call who raised a hand: a toast, a polite live region, and a chime.
import { useEffect, useRef, useState } from 'react';
import { toast } from '../../kit/toast/toaster';
import { playHandChime } from './hand-chime';
import { handAnnouncement, newlyRaised } from './hand-rules';

export interface HandRaiseAnnouncerProps {
  raised: ReadonlySet<string>;
  nameFor(identity: string): string;
  localIdentity: string | null;
}

export function HandRaiseAnnouncer({ raised, nameFor, localIdentity }: HandRaiseAnnouncerProps) {
  const previous = useRef<ReadonlySet<string> | null>(null);
  const [said, setSaid] = useState<{ key: number; text: string } | null>(null);
  const latestName = useRef(nameFor);
  latestName.current = nameFor;
  useEffect(() => {
    const before = previous.current;
    previous.current = raised;
    if (before === null) return;
    const text = handAnnouncement(newlyRaised(before, raised, localIdentity), latestName.current);
    if (!text) return;
    toast(text);
    setSaid((current) => ({ key: (current?.key ?? 0) + 1, text }));
    playHandChime();
  }, [raised, localIdentity]);
  return (
    <div data-testid="hand-announcer" role="status" aria-live="polite" className="sr-only">
      {said && <span key={said.key}>{said.text}</span>}
    </div>
  );
}
