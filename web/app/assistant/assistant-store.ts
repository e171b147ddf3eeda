// The assistant's sessions and jobs, in the page's shared store only: nothing is sent anywhere
// and a reload loses them. One job runs at a time for the whole application; each is answered
// after 5 to 6 seconds by the fixed text.
import { atom, getDefaultStore } from 'jotai';
import { uuidv7 } from 'uuidv7';
import { assistantMessages as text } from './messages';
import type { AssistantJobType } from './presets';

export interface AssistantSession {
  id: string;
  title: string;
  createdAt: number;
  updatedAt: number;
}

export type AssistantJobStatus = 'pending' | 'running' | 'completed' | 'cancelled';

export interface AssistantJob {
  id: string;
  sessionId: string;
  type: AssistantJobType;
  prompt: string;
  status: AssistantJobStatus;
  createdAt: number;
  reply?: string;
  error?: string;
}

export const assistantSessionsAtom = atom<AssistantSession[]>([]);
export const currentAssistantSessionIdAtom = atom<string | null>(null);
export const assistantJobsAtom = atom<AssistantJob[]>([]);
export const assistantJobTypeAtom = atom<AssistantJobType>('messages');
export const assistantPromptAtom = atom('');
export const sortedAssistantSessionsAtom = atom((get) => [...get(assistantSessionsAtom)].sort((first, second) => second.updatedAt - first.updatedAt));

export const ANSWER_DELAY_MS = 5000;
export const ANSWER_JITTER_MS = 1000;
export const SESSION_TITLE_MAX = 48;

type Store = ReturnType<typeof getDefaultStore>;

// Runner memory, outside the atoms: which jobs were started, and each running job's timer.
const started = new Set<string>();
const timers = new Map<string, ReturnType<typeof setTimeout>>();

function resetComposer(store: Store) {
  store.set(assistantPromptAtom, '');
  store.set(assistantJobTypeAtom, 'messages');
}

export function createAssistantSession(title: string = text.newSessionTitle, store: Store = getDefaultStore()): string {
  const now = Date.now();
  const session: AssistantSession = { id: uuidv7(), title, createdAt: now, updatedAt: now };
  store.set(assistantSessionsAtom, (sessions) => [session, ...sessions]);
  store.set(currentAssistantSessionIdAtom, session.id);
  resetComposer(store);
  return session.id;
}

export function selectAssistantSession(id: string, store: Store = getDefaultStore()): void {
  if (!store.get(assistantSessionsAtom).some((session) => session.id === id)) return;
  store.set(currentAssistantSessionIdAtom, id);
  resetComposer(store);
}

/** The session's name from its first request: white space folded, at most 48 characters. */
export function sessionTitleFrom(prompt: string): string | null {
  const folded = prompt.trim().replace(/\s+/g, ' ');
  return folded === '' ? null : Array.from(folded).slice(0, SESSION_TITLE_MAX).join('');
}

export function enqueueAssistantJob(
  { type, prompt, sessionId }: { type: AssistantJobType; prompt: string; sessionId?: string },
  store: Store = getDefaultStore(),
): string {
  const known = (id: string | null | undefined) => (id && store.get(assistantSessionsAtom).some((session) => session.id === id) ? id : null);
  const session = known(sessionId) ?? known(store.get(currentAssistantSessionIdAtom)) ?? createAssistantSession(undefined, store);
  const now = Date.now();
  const trimmed = prompt.trim() || text.emptyPrompt;
  const job: AssistantJob = { id: uuidv7(), sessionId: session, type, prompt: trimmed, status: 'pending', createdAt: now };
  store.set(assistantJobsAtom, (jobs) => [...jobs, job]);
  store.set(assistantSessionsAtom, (sessions) =>
    sessions.map((candidate) => {
      if (candidate.id !== session) return candidate;
      const title = candidate.title === text.newSessionTitle ? (sessionTitleFrom(trimmed) ?? candidate.title) : candidate.title;
      return { ...candidate, title, updatedAt: now };
    }),
  );
  if (store.get(currentAssistantSessionIdAtom) !== session) store.set(currentAssistantSessionIdAtom, session);
  return job.id;
}

function updateJob(store: Store, id: string, change: Partial<AssistantJob>) {
  store.set(assistantJobsAtom, (jobs) => jobs.map((job) => (job.id === id ? { ...job, ...change } : job)));
}

const jobOf = (store: Store, id: string) => store.get(assistantJobsAtom).find((job) => job.id === id);

export function cancelAssistantJob(id: string, store: Store = getDefaultStore()): void {
  const job = jobOf(store, id);
  if (!job || (job.status !== 'pending' && job.status !== 'running')) return;
  const timer = timers.get(id);
  if (timer !== undefined) clearTimeout(timer);
  timers.delete(id);
  started.delete(id);
  updateJob(store, id, { status: 'cancelled', reply: text.cancelled });
  runAssistantQueueStep(store);
}

/** One step of the queue: starts the first pending job unless one is running. */
export function runAssistantQueueStep(store: Store = getDefaultStore()): void {
  const jobs = store.get(assistantJobsAtom);
  if (jobs.some((job) => job.status === 'running')) return;
  const next = jobs.find((job) => job.status === 'pending' && !started.has(job.id));
  if (!next) return;
  started.add(next.id);
  const current = jobOf(store, next.id);
  if (!current || current.status !== 'pending') {
    started.delete(next.id);
    return;
  }
  updateJob(store, next.id, { status: 'running' });
  const timer = setTimeout(() => {
    timers.delete(next.id);
    started.delete(next.id);
    if (jobOf(store, next.id)?.status === 'running') updateJob(store, next.id, { status: 'completed', reply: text.answer });
    runAssistantQueueStep(store);
  }, ANSWER_DELAY_MS + Math.random() * ANSWER_JITTER_MS);
  timers.set(next.id, timer);
}

export function isSessionBusy(jobs: readonly AssistantJob[], sessionId: string): boolean {
  return jobs.some((job) => job.sessionId === sessionId && (job.status === 'pending' || job.status === 'running'));
}
