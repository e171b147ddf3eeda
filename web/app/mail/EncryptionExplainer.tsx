// The key page's explanation: sender, encryption and recipient with dots travelling between
// them and a sample message that switches between plain and sealed while a key exists. With
// reduced motion nothing moves and the sample stays as the state says.
import { useEffect, useState } from 'react';
import { cn } from '../kit/cn';
import { keyPageMessages as text } from './messages';

const SAMPLE_SWITCH_MS = 2800;

function usePrefersReducedMotion(): boolean {
  const query = '(prefers-reduced-motion: reduce)';
  const [reduced, setReduced] = useState(() => typeof window.matchMedia === 'function' && window.matchMedia(query).matches);
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return;
    const list = window.matchMedia(query);
    const change = () => setReduced(list.matches);
    list.addEventListener('change', change);
    return () => list.removeEventListener('change', change);
  }, []);
  return reduced;
}

function Node({ label, pulsing }: { label: string; pulsing?: boolean }) {
  return (
    <span className={cn('relative flex size-16 items-center justify-center rounded-full border bg-background text-xs', pulsing && 'animate-pulse ring-4 ring-primary/30 [animation-duration:2.8s]')}>
      {label}
    </span>
  );
}

function Line({ moving, delayed }: { moving: boolean; delayed?: boolean }) {
  return (
    <span className="relative h-px flex-1 overflow-hidden bg-border">
      {moving && (
        <span
          className="absolute top-1/2 size-2 -translate-y-1/2 rounded-full bg-primary"
          style={{ animation: `mail-dot-travel 2.4s linear infinite`, animationDelay: delayed ? '1.2s' : '0s' }}
        />
      )}
    </span>
  );
}

export function EncryptionExplainer({ active }: { active: boolean }) {
  const reduced = usePrefersReducedMotion();
  const moving = active && !reduced;
  const [sealedTurn, setSealedTurn] = useState(false);
  useEffect(() => {
    if (!moving) return;
    const timer = setInterval(() => setSealedTurn((turn) => !turn), SAMPLE_SWITCH_MS);
    return () => clearInterval(timer);
  }, [moving]);
  const sealed = moving ? sealedTurn : active && reduced;
  return (
    <section className="flex flex-col gap-4 rounded-lg border p-4" data-testid="encryption-explainer" data-active={active}>
      <style>{'@keyframes mail-dot-travel { from { inset-inline-start: 0 } to { inset-inline-start: 100% } }'}</style>
      <h2 className="text-lg font-bold">{text.heading}</h2>
      <p className="text-sm text-muted-foreground">{text.intro}</p>
      <div className="flex items-center gap-2" aria-hidden="true">
        <Node label={text.nodeSender} />
        <Line moving={moving} />
        <Node label={text.nodeEncryption} pulsing={moving} />
        <Line moving={moving} delayed />
        <Node label={text.nodeRecipient} />
      </div>
      <div className={cn('relative overflow-hidden rounded-md border p-3', moving && 'after:absolute after:inset-y-0 after:w-8 after:animate-pulse after:bg-white/20 after:[animation-duration:3.2s]')}>
        <p className="text-xs text-muted-foreground">{sealed ? text.sampleSealedLabel : text.sampleLabel}</p>
        <p className="font-mono text-sm" dir={sealed ? 'ltr' : 'rtl'} data-testid="explainer-sample">
          {sealed ? text.sampleSealedText : text.sampleText}
        </p>
      </div>
      <div className="rounded-md bg-muted p-3 text-sm">
        <p className="font-medium">{text.privateCardTitle}</p>
        <p className="text-muted-foreground">{text.privateCardText}</p>
      </div>
      <ol className="flex flex-col gap-2 text-sm">
        {[
          [text.stepEncrypt, text.stepEncryptText],
          [text.stepSend, text.stepSendText],
          [text.stepDecrypt, text.stepDecryptText],
        ].map(([title, detail], index) => (
          <li key={title} className="flex gap-2">
            <span className="flex size-6 shrink-0 items-center justify-center rounded-full bg-primary/10 text-primary">{(index + 1).toLocaleString('fa-IR')}</span>
            <span>
              <span className="font-medium">{title}</span> — {detail}
            </span>
          </li>
        ))}
      </ol>
    </section>
  );
}
