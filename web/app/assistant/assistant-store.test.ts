// @vitest-environment node
import { createStore } from 'jotai';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import {
  assistantJobsAtom,
  assistantJobTypeAtom,
  assistantPromptAtom,
  assistantSessionsAtom,
  cancelAssistantJob,
  createAssistantSession,
  currentAssistantSessionIdAtom,
  enqueueAssistantJob,
  isSessionBusy,
  runAssistantQueueStep,
  sortedAssistantSessionsAtom,
} from './assistant-store';
import { assistantMessages as text } from './messages';
import { drawPresets } from './presets';
import { scrambledPhrase } from './scramble';

type Store = ReturnType<typeof createStore>;
let store: Store;

// What the runner at the root does: a queue step whenever the job list changes.
function withRunner(target: Store) {
  target.sub(assistantJobsAtom, () => runAssistantQueueStep(target));
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(Math, 'random').mockReturnValue(0.5);
  store = createStore();
  withRunner(store);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const statuses = () => store.get(assistantJobsAtom).map((job) => job.status);

describe('the assistant queue', () => {
  test('two requests of a session run one after the other, each answered after 5 to 6 s', async () => {
    const session = createAssistantSession(undefined, store);
    enqueueAssistantJob({ type: 'chat', prompt: 'first', sessionId: session }, store);
    enqueueAssistantJob({ type: 'chat', prompt: 'second', sessionId: session }, store);
    expect(statuses()).toEqual(['running', 'pending']);
    await vi.advanceTimersByTimeAsync(5499);
    expect(statuses()).toEqual(['running', 'pending']);
    await vi.advanceTimersByTimeAsync(1);
    expect(statuses()).toEqual(['completed', 'running']);
    expect(store.get(assistantJobsAtom)[0]?.reply).toBe(text.answer);
    expect(isSessionBusy(store.get(assistantJobsAtom), session)).toBe(true);
    await vi.advanceTimersByTimeAsync(5500);
    expect(statuses()).toEqual(['completed', 'completed']);
    expect(isSessionBusy(store.get(assistantJobsAtom), session)).toBe(false);
  });

  test('sessions share the queue, and cancelling the running job starts the next at once', async () => {
    const first = createAssistantSession(undefined, store);
    const second = createAssistantSession(undefined, store);
    const running = enqueueAssistantJob({ type: 'files', prompt: 'a', sessionId: first }, store);
    enqueueAssistantJob({ type: 'files', prompt: 'b', sessionId: second }, store);
    expect(statuses()).toEqual(['running', 'pending']);
    cancelAssistantJob(running, store);
    expect(statuses()).toEqual(['cancelled', 'running']);
    expect(store.get(assistantJobsAtom)[0]?.reply).toBe(text.cancelled);
    // The cancelled job's timer is gone: it does not complete later.
    await vi.advanceTimersByTimeAsync(5500);
    expect(statuses()).toEqual(['cancelled', 'completed']);
    cancelAssistantJob(running, store);
    cancelAssistantJob('unknown', store);
    expect(statuses()).toEqual(['cancelled', 'completed']);
  });

  test('the first request names a new session, white space folded and cut at 48 characters; later ones do not', () => {
    const long = `  one\n\ttwo   ${'x'.repeat(60)}`;
    enqueueAssistantJob({ type: 'calendar', prompt: long }, store);
    const [session] = store.get(assistantSessionsAtom);
    expect(store.get(currentAssistantSessionIdAtom)).toBe(session?.id);
    expect(session?.title).toBe(`one two ${'x'.repeat(40)}`);
    enqueueAssistantJob({ type: 'calendar', prompt: 'another name' }, store);
    expect(store.get(assistantSessionsAtom)[0]?.title).toBe(session?.title);
  });

  test('an empty request gets the placeholder prompt and leaves the title', () => {
    const session = createAssistantSession(undefined, store);
    enqueueAssistantJob({ type: 'chat', prompt: '   ', sessionId: session }, store);
    expect(store.get(assistantJobsAtom)[0]?.prompt).toBe(text.emptyPrompt);
    expect(store.get(assistantSessionsAtom)[0]?.title).toBe(text.emptyPrompt);
  });

  test('a new or selected session clears the prompt and resets the area; sessions sort by last update', async () => {
    const older = createAssistantSession(undefined, store);
    await vi.advanceTimersByTimeAsync(10);
    createAssistantSession('newer', store);
    store.set(assistantPromptAtom, 'draft');
    store.set(assistantJobTypeAtom, 'files');
    await vi.advanceTimersByTimeAsync(10);
    enqueueAssistantJob({ type: 'chat', prompt: 'bump', sessionId: older }, store);
    expect(store.get(sortedAssistantSessionsAtom).map((session) => session.title)).toEqual(['bump', 'newer']);
    expect([store.get(assistantPromptAtom), store.get(assistantJobTypeAtom)]).toEqual(['draft', 'files']);
    createAssistantSession(undefined, store);
    expect([store.get(assistantPromptAtom), store.get(assistantJobTypeAtom)]).toEqual(['', 'messages']);
  });
});

describe('suggestions and the phrase change', () => {
  test('two distinct suggestions out of six', () => {
    const drawn = drawPresets(() => 0.99);
    expect(drawn).toHaveLength(2);
    expect(new Set(drawn.map((preset) => preset.id)).size).toBe(2);
  });

  test.each([
    ['در حال فکر کردن', /^[ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی ]+$/],
    ['Thinking hard', /^[A-Za-z ]+$/],
  ])('%s scrambles through letters of its own script, keeping spaces', (phrase, letters) => {
    const scrambled = scrambledPhrase(phrase, 0);
    expect(scrambled).toMatch(letters);
    expect([...scrambled].map((character) => character === ' ')).toEqual([...phrase].map((character) => character === ' '));
    expect(scrambledPhrase(phrase, 0.5).startsWith(Array.from(phrase).slice(0, Math.floor(Array.from(phrase).length / 2)).join(''))).toBe(true);
    expect(scrambledPhrase(phrase, 1)).toBe(phrase);
  });
});
