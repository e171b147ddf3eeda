import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { ChatAttachment } from '../../contracts/chat';
import { AudioHost } from './AudioHost';
import { audioMessages as text } from './messages';
import { audioPlayer, currentTrackAtom, playbackFailedAtom, playingAtom, positionAtom } from './now-playing';
import { MessageOriginProvider } from './origins';
import { AudioAttachment, VoiceAttachment } from './players';

// jsdom has no media playback: the element keeps its time and says whether it plays.
beforeEach(() => {
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(function (this: HTMLMediaElement) {
    this.dispatchEvent(new Event('play'));
    return Promise.resolve();
  });
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(function (this: HTMLMediaElement) {
    this.dispatchEvent(new Event('pause'));
  });
  vi.spyOn(HTMLMediaElement.prototype, 'load').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const voice = (id: string, extra: Record<string, unknown> = {}): ChatAttachment => ({ id, category: 'voice', fileName: `${id}.webm`, url: `/storage/${id}`, durationMs: 30_000, waveform: null, ...extra });

function setUp(children: ReactNode) {
  const store = createStore();
  render(
    <Provider store={store}>
      <AudioHost>
        <MessageOriginProvider messageId="m1" senderName="مینا">
          {children}
        </MessageOriginProvider>
      </AudioHost>
    </Provider>,
  );
  return store;
}

const player = (index: number) => within(screen.getAllByRole('slider', { name: text.seek })[index]!.closest('[data-slot="audio-player"]') as HTMLElement);

describe('chat players', () => {
  test('playing a second voice note replaces the first, which shows its duration again', async () => {
    const store = setUp(
      <>
        <VoiceAttachment attachment={voice('a')} />
        <VoiceAttachment attachment={voice('b', { durationMs: 12_000 })} />
      </>,
    );
    expect(document.querySelectorAll('[data-slot="voice-bar"]')).toHaveLength(88);
    await act(async () => fireEvent.click(player(0).getByRole('button', { name: text.play })));
    expect(store.get(currentTrackAtom)).toMatchObject({ id: 'a', title: 'مینا', category: 'voice', duration: 30, messageId: 'm1', startAt: 0 });
    act(() => store.set(positionAtom, 7));
    expect(player(0).getByText('0:07 / 0:30')).toBeTruthy();

    await act(async () => fireEvent.click(player(1).getByRole('button', { name: text.play })));
    expect(store.get(currentTrackAtom)?.id).toBe('b');
    expect([player(0).queryByRole('button', { name: text.play }), player(1).queryByRole('button', { name: text.pause })].every(Boolean)).toBe(true);
    expect(player(0).getByText('0:30')).toBeTruthy();
  });

  test('keys on an idle rail start the track where they point, held to its length', async () => {
    const store = setUp(<VoiceAttachment attachment={voice('a')} />);
    const rail = screen.getByRole('slider', { name: text.seek });
    expect([rail.getAttribute('aria-valuemax'), rail.getAttribute('aria-valuetext')]).toEqual(['30', '0:00']);
    await act(async () => fireEvent.keyDown(rail, { key: 'End' }));
    expect(store.get(currentTrackAtom)?.startAt).toBe(30);
    act(() => audioPlayer()!.seekTo(-5));
    expect(store.get(positionAtom)).toBe(0);
    act(() => audioPlayer()!.seekTo(10));
    act(() => audioPlayer()!.skip(-15));
    expect(store.get(positionAtom)).toBe(0);
    await act(async () => fireEvent.keyDown(rail, { key: 'ArrowUp' }));
    expect(store.get(positionAtom)).toBe(0);
  });

  test.each([
    ['still uploading', { _localId: 'l1', _uploadStatus: 'uploading', _uploadProgress: 0.4, url: null }],
    ['whose upload failed', { _localId: 'l1', _uploadStatus: 'error', url: null }],
    ['without an address', { url: null, previewUrl: null }],
  ])('a voice note %s cannot be played or sought', async (_, extra) => {
    const store = setUp(<VoiceAttachment attachment={voice('a', extra)} />);
    const rail = screen.getByRole('slider', { name: text.seek });
    await act(async () => fireEvent.keyDown(rail, { key: 'Home' }));
    await act(async () => fireEvent.keyDown(rail, { key: 'Enter' }));
    await act(async () => fireEvent.pointerDown(rail, { button: 0, clientX: 5, pointerId: 1 }));
    for (const button of screen.getAllByRole('button')) await act(async () => fireEvent.click(button));
    expect([store.get(currentTrackAtom), rail.getAttribute('tabindex')]).toEqual([null, '-1']);
  });

  test('an audio file is titled by its tags, else by its name', () => {
    setUp(
      <>
        <AudioAttachment attachment={{ id: 's1', category: 'audio', fileName: 'x.mp3', url: '/s1', durationMs: 1000, metadata: { title: 'آواز', artist: 'گروه' } }} />
        <AudioAttachment attachment={{ id: 's2', category: 'audio', fileName: 'track-02.flac', url: '/s2', durationMs: 1000, metadata: null }} />
      </>,
    );
    expect(Array.from(document.querySelectorAll('[data-slot="track-label"]'), (label) => label.textContent)).toEqual(['آواز•گروه', 'track-02']);
  });
});

describe('the audio host', () => {
  const track = (id: string) => ({ id, src: `/storage/${id}`, title: id, subtitle: '', category: 'voice' as const, duration: 0, conversationId: null, messageId: null, startAt: 0 });
  const element = () => document.querySelector<HTMLAudioElement>('[data-slot="chat-audio-element"]')!;

  test('a speed change applies at once and to the next track; a closed track lets go of its source', async () => {
    const store = setUp(null);
    await act(async () => store.set(currentTrackAtom, track('a')));
    expect([element().getAttribute('src'), store.get(playingAtom)]).toEqual(['/storage/a', true]);
    act(() => audioPlayer()!.setSpeed(1.5));
    expect(element().playbackRate).toBe(1.5);
    await act(async () => store.set(currentTrackAtom, track('b')));
    expect([element().getAttribute('src'), element().playbackRate]).toEqual(['/storage/b', 1.5]);
    await act(async () => store.set(currentTrackAtom, null));
    expect([element().getAttribute('src'), store.get(playingAtom)]).toEqual([null, false]);
  });

  test('an ended track stays current, rewound and paused; a media error marks it failed', async () => {
    const store = setUp(null);
    await act(async () => store.set(currentTrackAtom, track('a')));
    act(() => store.set(positionAtom, 3));
    act(() => {
      element().dispatchEvent(new Event('pause'));
      element().dispatchEvent(new Event('ended'));
    });
    expect([store.get(currentTrackAtom)?.id, store.get(positionAtom), store.get(playingAtom), element().currentTime]).toEqual(['a', 0, false, 0]);
    act(() => void element().dispatchEvent(new Event('error')));
    expect(store.get(playbackFailedAtom)).toBe(true);
  });

  test('leaving the panel ends the track, so no later sign-in resumes it', async () => {
    const store = setUp(null);
    await act(async () => store.set(currentTrackAtom, track('a')));
    cleanup();
    expect([store.get(currentTrackAtom), audioPlayer()]).toEqual([null, null]);
  });

  test.each([
    ['a play cut short is no failure', 'AbortError', false],
    ['a refused play is', 'NotSupportedError', true],
  ])('%s', async (_, name, failed) => {
    const store = setUp(null);
    vi.mocked(HTMLMediaElement.prototype.play).mockImplementation(() => Promise.reject(new DOMException('stopped', name)));
    await act(async () => store.set(currentTrackAtom, track('a')));
    expect(store.get(playbackFailedAtom)).toBe(failed);
  });
});
