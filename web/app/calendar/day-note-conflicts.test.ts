// A day note is never saved over a note the page has not seen: the store against a service that
// refuses a save whose base is not the stored note, as the real one does.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DayNoteStore } from './day-note-store';
import { mergeDayNotes } from './note-merge';

const DAY = '2026-03-21';

class Refused extends Error {}

function service(initial = '') {
  const state = { stored: initial, failNext: false, puts: 0 };
  return {
    state,
    save: async (_key: string, content: string, basedOn: string) => {
      await Promise.resolve();
      state.puts += 1;
      if (state.failNext) {
        state.failNext = false;
        throw new Error('no answer');
      }
      if (basedOn !== state.stored) throw new Refused();
      state.stored = content;
    },
    read: async () => {
      await Promise.resolve();
      return state.stored;
    },
  };
}

function storeOver(remote: ReturnType<typeof service>) {
  const merged: string[] = [];
  const failures: unknown[] = [];
  const store = new DayNoteStore({
    save: remote.save,
    read: remote.read,
    isConflict: (error) => error instanceof Refused,
    merge: mergeDayNotes,
    onMerged: (key) => merged.push(key),
    logFailure: (_key, error) => failures.push(error),
  });
  return { store, merged, failures };
}

// A store whose page has read the day's note.
function storeHaving(note: string) {
  const remote = service(note);
  const made = storeOver(remote);
  made.store.seen(DAY, note, made.store.clock());
  return { ...made, remote };
}

describe('merging a note changed elsewhere', () => {
  test.each([
    ['nothing stored takes mine', '', '<p>mine</p>', '<p>mine</p>'],
    ['empty paragraphs stored take mine', '<p></p>', '<p>mine</p>', '<p>mine</p>'],
    ['my cleared note keeps theirs', '<p>theirs</p>', '<p></p>', '<p>theirs</p>'],
    ['shared paragraphs are not repeated', '<p>base</p><p>theirs</p>', '<p>base</p><p>mine</p>', '<p>base</p><p>theirs</p><p>mine</p>'],
    ['mine already holds theirs', '<p>theirs</p>', '<p>theirs</p><p>mine</p>', '<p>theirs</p><p>mine</p>'],
    ['a paragraph changed on both sides keeps both', '<p>x a</p>', '<p>x b</p>', '<p>x a</p><p>x b</p>'],
  ])('%s', (_name, stored, mine, result) => {
    expect(mergeDayNotes(stored, mine)).toBe(result);
  });
});

describe('the day-note store against changes made elsewhere', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test('an editor that could not read the note does not replace it: both texts are saved and the person is told', async () => {
    const remote = service('<p>saved before</p>');
    const { store, merged } = storeOver(remote);
    expect(store.startText(DAY)).toBeUndefined();
    store.edit(DAY, '<p>typed</p>');
    await store.flush();
    expect(remote.state.stored).toBe('<p>saved before</p><p>typed</p>');
    expect([store.hasPending(), merged]).toEqual([false, [DAY]]);
    // The editor is made again from the kept text.
    expect([store.startText(DAY), store.revision(DAY)]).toEqual(['<p>saved before</p><p>typed</p>', 1]);
  });

  test('a save built on an old read meets the newer note and keeps it', async () => {
    const { store, remote } = storeHaving('<p>x</p>');
    remote.state.stored = '<p>x</p><p>other tab</p>';
    store.edit(DAY, '<p>x</p><p>this tab</p>');
    await store.flush();
    expect(remote.state.stored).toBe('<p>x</p><p>other tab</p><p>this tab</p>');
  });

  test('a read answered after a later save does not take the place of the saved text', async () => {
    const remote = service('<p>old</p>');
    const { store } = storeOver(remote);
    const readAt = store.clock();
    const early = await remote.read();
    store.seen(DAY, '<p>old</p>', store.clock());
    store.edit(DAY, '<p>new</p>');
    await store.flush();
    store.seen(DAY, early, readAt);
    expect([store.startText(DAY), remote.state.stored]).toEqual(['<p>new</p>', '<p>new</p>']);
  });

  test('a read made while nothing is pending brings a change made elsewhere to the editor', async () => {
    const { store } = storeHaving('<p>x</p>');
    const before = store.revision(DAY);
    store.seen(DAY, '<p>x y</p>', store.clock());
    expect([store.startText(DAY), store.revision(DAY)]).toEqual(['<p>x y</p>', before + 1]);
  });

  test('typing into an editor made before the text changed under it keeps both', async () => {
    const { store } = storeHaving('<p>x</p>');
    const editorMadeAt = store.revision(DAY);
    store.seen(DAY, '<p>elsewhere</p>', store.clock());
    store.edit(DAY, '<p>x</p><p>typed</p>', editorMadeAt);
    expect(store.get(DAY)).toBe('<p>elsewhere</p><p>x</p><p>typed</p>');
  });

  // Random edits here and elsewhere, reads answered late, saves that get no answer: at every step
  // the service still holds every word it ever held, and once the faults stop, every word typed.
  test.each(Array.from({ length: 40 }, (_, seed) => seed + 1))('random run %i loses no word', async (seed) => {
    let state = seed * 7919;
    const random = () => ((state = (state * 48271) % 2147483647) / 2147483647);
    const remote = service('<p>seed</p>');
    const { store } = storeOver(remote);
    const everStored = new Set(['seed']);
    const typed: string[] = [];
    const reads: { at: number; value: Promise<string> }[] = [];
    let editor = { text: store.startText(DAY) ?? '', revision: store.revision(DAY) };
    const render = () => {
      if (editor.revision !== store.revision(DAY)) editor = { text: store.startText(DAY) ?? '', revision: store.revision(DAY) };
    };
    for (let step = 0; step < 60; step += 1) {
      const roll = random();
      if (roll < 0.3) {
        const word = `m${seed}-${step}`;
        typed.push(word);
        editor.text += `<p>${word}</p>`;
        store.edit(DAY, editor.text, editor.revision);
      } else if (roll < 0.45) {
        const word = `e${seed}-${step}`;
        remote.state.stored += `<p>${word}</p>`;
      } else if (roll < 0.55) {
        reads.push({ at: store.clock(), value: Promise.resolve(remote.state.stored) });
      } else if (roll < 0.65 && reads.length > 0) {
        const [read] = reads.splice(Math.floor(random() * reads.length), 1);
        store.seen(DAY, await read!.value, read!.at);
      } else if (roll < 0.72) {
        remote.state.failNext = true;
      } else if (roll < 0.9) {
        await vi.advanceTimersByTimeAsync(600);
      } else {
        render();
      }
      for (const word of remote.state.stored.match(/[me]\d+-\d+|seed/g) ?? []) everStored.add(word);
      for (const word of everStored) expect(remote.state.stored, `step ${step}`).toContain(word);
    }
    remote.state.failNext = false;
    render();
    await vi.advanceTimersByTimeAsync(600);
    await store.flush();
    expect(store.hasPending()).toBe(false);
    for (const word of [...everStored, ...typed]) expect(remote.state.stored).toContain(word);
  });
});
