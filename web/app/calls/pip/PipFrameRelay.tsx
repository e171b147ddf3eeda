// The main page's end of the channel while the pop-out window shows: the state after every
// change, still frames of the visible videos, and the window's actions for this call.
import { useEffect, useRef } from 'react';
import type { MiniMediaTrack } from '../mini/use-call-mini-view-model';
import { canCaptureFrames, FRAME_INTERVAL_PER_TRACK_MS, TrackCapture } from './frame-capture';
import { openPipChannel, pipActionSchema, type PipAction, type PipState } from './pip-channel';

export type PipActionHandlers = Record<PipAction['action'], (action: PipAction) => void>;

export interface PipFrameRelayProps {
  enabled: boolean;
  liveRoomId: string;
  state: Omit<PipState, 'kind' | 'liveRoomId'>;
  tracks: readonly MiniMediaTrack[];
  handlers: PipActionHandlers;
}

const trackListKey = (tracks: readonly MiniMediaTrack[]) => tracks.map((entry) => `${entry.identity}:${entry.source}:${entry.track.id}:${entry.fit}:${entry.mirrored}`).join('|');

export function PipFrameRelay({ enabled, liveRoomId, state, tracks, handlers }: PipFrameRelayProps) {
  const channel = useRef<BroadcastChannel | null>(null);
  const lastPosted = useRef('');
  const latest = useRef({ handlers, tracks });
  latest.current = { handlers, tracks };

  useEffect(() => {
    if (!enabled) return;
    const opened = openPipChannel();
    if (!opened) return;
    channel.current = opened;
    lastPosted.current = '';
    opened.onmessage = (event: MessageEvent) => {
      const parsed = pipActionSchema.safeParse(event.data);
      if (!parsed.success || parsed.data.liveRoomId !== liveRoomId) return;
      latest.current.handlers[parsed.data.action](parsed.data);
    };
    return () => {
      opened.postMessage({ kind: 'end', liveRoomId });
      opened.close();
      channel.current = null;
    };
  }, [enabled, liveRoomId]);

  useEffect(() => {
    const open = channel.current;
    if (!open) return;
    const message = { kind: 'state', liveRoomId, ...state };
    const text = JSON.stringify(message);
    if (text === lastPosted.current) return;
    lastPosted.current = text;
    open.postMessage(message);
  });

  const tracksKey = trackListKey(tracks);
  useEffect(() => {
    const wanted = latest.current.tracks;
    if (!enabled || wanted.length === 0 || !canCaptureFrames()) return;
    const interval = FRAME_INTERVAL_PER_TRACK_MS * wanted.length;
    const captures = wanted.map(
      (entry) =>
        new TrackCapture(entry, interval, (blob) =>
          channel.current?.postMessage({ kind: 'frame', liveRoomId, blob, identity: entry.identity, source: entry.source, fit: entry.fit, mirrored: entry.mirrored }),
        ),
    );
    return () => captures.forEach((capture) => capture.stop());
  }, [enabled, liveRoomId, tracksKey]);

  return null;
}
