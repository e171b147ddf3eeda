// The "thinking" line of a job waiting for its reply: a braille spinner and a phrase that
// changes every 2250 ms, scrambling into the next one over 650 ms.
import { useReducedMotion } from 'motion/react';
import { useEffect, useState } from 'react';
import { TextShimmer } from '../kit/text-shimmer';
import { assistantMessages as text } from './messages';
import { scrambledPhrase } from './scramble';

const SPINNER_FRAMES = ['⣾', '⣽', '⣻', '⢿', '⡿', '⣟', '⣯', '⣷'];
const FRAME_MS = 100;
const FRAME_REDUCED_MS = 250;
const HOLD_MS = 1600;
const CHANGE_MS = 650;

function useSpinnerFrame(reduced: boolean): string {
  const [frame, setFrame] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setFrame((current) => (current + 1) % SPINNER_FRAMES.length), reduced ? FRAME_REDUCED_MS : FRAME_MS);
    return () => clearInterval(timer);
  }, [reduced]);
  return SPINNER_FRAMES[frame]!;
}

function usePhrase(phrases: readonly string[], reduced: boolean): string {
  // How many changes so far; only the very first phrase appears without one.
  const [changes, setChanges] = useState(0);
  const [shown, setShown] = useState(phrases[0] ?? '');
  useEffect(() => {
    const timer = setTimeout(() => setChanges((count) => count + 1), reduced ? HOLD_MS : HOLD_MS + CHANGE_MS);
    return () => clearTimeout(timer);
  }, [changes, reduced]);
  useEffect(() => {
    const phrase = phrases[changes % phrases.length] ?? '';
    if (reduced || changes === 0) return setShown(phrase);
    const start = performance.now();
    let frame = 0;
    const step = () => {
      const share = (performance.now() - start) / CHANGE_MS;
      setShown(scrambledPhrase(phrase, share));
      if (share < 1) frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [changes, phrases, reduced]);
  return shown;
}

export function ReasoningIndicator({ phrases = text.phrases }: { phrases?: readonly string[] }) {
  const reduced = useReducedMotion() === true;
  const frame = useSpinnerFrame(reduced);
  const phrase = usePhrase(phrases, reduced);
  return (
    <div className="flex items-center gap-2 text-sm" data-slot="reasoning-indicator">
      <span role="img" aria-label={text.reasoning} className="font-mono text-teal-600">
        {frame}
      </span>
      <span aria-live="polite">
        <TextShimmer duration={1.8}>{phrase}</TextShimmer>
      </span>
    </div>
  );
}
