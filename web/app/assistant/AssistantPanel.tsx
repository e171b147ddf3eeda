// The assistant's main area for one session: the empty state, the welcome with two suggestions,
// or the thread of its requests, with the composer.
import { useAtom, useAtomValue } from 'jotai';
import { Bot } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { useNavigate } from 'react-router';
import { Button } from '../kit/button';
import { railItems, railToneClasses } from '../shell/rail-items';
import { AssistantComposer } from './AssistantComposer';
import { AssistantJobItem } from './AssistantJobItem';
import {
  assistantJobsAtom,
  assistantJobTypeAtom,
  assistantPromptAtom,
  assistantSessionsAtom,
  cancelAssistantJob,
  createAssistantSession,
  enqueueAssistantJob,
  isSessionBusy,
} from './assistant-store';
import { assistantMessages as text } from './messages';
import { assistantArea, drawPresets, type AssistantPreset } from './presets';
import './assistant.css';

const TEXT_MIN_PX = 24;
const TEXT_MAX_PX = 200;
const FOCUS_DELAY_MS = 80;
const RISE_DELAYS_MS = [0, 110, 220];
const CARD_STEP_MS = 100;

const rise = (delay: number): CSSProperties => ({ animationDelay: `${delay}ms` });

const ASSISTANT_RAIL_ITEM = railItems.find((item) => item.key === 'assistant');

function AssistantBadge() {
  const Icon = ASSISTANT_RAIL_ITEM?.icon ?? Bot;
  return (
    <span className={`flex size-14 items-center justify-center rounded-2xl ${railToneClasses.teal.active}`}>
      <Icon className="size-7" aria-hidden="true" />
    </span>
  );
}

function SuggestionCard({ preset, delay, onChoose }: { preset: AssistantPreset; delay: number; onChoose(preset: AssistantPreset): void }) {
  const item = assistantArea(preset.type);
  const Icon = item.icon;
  return (
    <button type="button" onClick={() => onChoose(preset)} className="assistant-rise flex items-start gap-3 rounded-xl border bg-card p-3 text-start hover:bg-accent" style={rise(delay)}>
      <span className={`flex size-8 shrink-0 items-center justify-center rounded-lg ${railToneClasses[item.tone].active}`}>
        <Icon className="size-4" aria-hidden="true" />
      </span>
      <span className="flex flex-col gap-0.5">
        <span className="text-sm font-bold">{preset.title}</span>
        <span className="text-xs text-muted-foreground">{preset.description}</span>
      </span>
    </button>
  );
}

export function AssistantPanel({ sessionId }: { sessionId: string | null }) {
  const navigate = useNavigate();
  const sessions = useAtomValue(assistantSessionsAtom);
  const jobs = useAtomValue(assistantJobsAtom);
  const [prompt, setPrompt] = useAtom(assistantPromptAtom);
  const [area, setArea] = useAtom(assistantJobTypeAtom);
  const textBox = useRef<HTMLTextAreaElement | null>(null);
  const [presets] = useState(() => drawPresets());
  const session = sessions.find((candidate) => candidate.id === sessionId) ?? null;
  const sessionJobs = session ? jobs.filter((job) => job.sessionId === session.id) : [];
  const busy = session !== null && isSessionBusy(jobs, session.id);

  useLayoutEffect(() => {
    const box = textBox.current;
    if (!box) return;
    box.style.height = 'auto';
    box.style.height = `${Math.min(TEXT_MAX_PX, Math.max(TEXT_MIN_PX, box.scrollHeight))}px`;
  }, [prompt, session?.id]);

  useEffect(() => {
    if (!session) return;
    const timer = setTimeout(() => textBox.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [session?.id]);

  if (!session) {
    return (
      <div className="flex h-full flex-col items-center justify-center gap-3 p-6 text-center">
        <AssistantBadge />
        <h1 className="text-lg font-bold">{text.noSessionTitle}</h1>
        <p className="text-sm text-muted-foreground">{text.noSessionText}</p>
        <Button onClick={() => void navigate(`/panel/assistant/${createAssistantSession()}`)}>{text.newSession}</Button>
      </div>
    );
  }

  const submit = () => {
    if (prompt.trim() === '' || busy) return;
    enqueueAssistantJob({ type: area, prompt, sessionId: session.id });
    setPrompt('');
  };
  const stop = () => {
    for (const job of sessionJobs) if (job.status === 'pending' || job.status === 'running') cancelAssistantJob(job.id);
  };
  const choose = (preset: AssistantPreset) => {
    setArea(preset.type);
    setPrompt(preset.template);
    requestAnimationFrame(() => textBox.current?.focus());
  };
  const composer = (
    <AssistantComposer prompt={prompt} onPromptChange={setPrompt} area={area} onAreaChange={setArea} busy={busy} onSubmit={submit} onStop={stop} textBox={textBox} />
  );

  if (sessionJobs.length === 0) {
    return (
      <div className="mx-auto flex h-full w-full max-w-2xl flex-col items-center justify-center gap-6 p-6">
        <div className="assistant-rise flex flex-col items-center gap-2 text-center" style={rise(RISE_DELAYS_MS[0]!)}>
          <AssistantBadge />
          <h1 className="text-xl font-bold">{text.welcomeTitle}</h1>
          <p className="text-sm text-muted-foreground">{text.welcomeText}</p>
        </div>
        <div className="assistant-rise w-full" style={rise(RISE_DELAYS_MS[1]!)}>
          {composer}
        </div>
        <div className="grid w-full gap-3 sm:grid-cols-2">
          {presets.map((preset, index) => (
            <SuggestionCard key={preset.id} preset={preset} delay={RISE_DELAYS_MS[2]! + index * CARD_STEP_MS} onChoose={choose} />
          ))}
        </div>
      </div>
    );
  }

  return (
    <div className="mx-auto flex h-full min-h-0 w-full max-w-3xl flex-col gap-3 p-4">
      <div className="flex min-h-0 flex-1 flex-col gap-6 overflow-y-auto py-2" data-slot="assistant-thread">
        {sessionJobs.map((job) => (
          <AssistantJobItem key={job.id} job={job} />
        ))}
      </div>
      {composer}
    </div>
  );
}
