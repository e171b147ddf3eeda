// One attachment's player: its address, duration and upload state, and whether it is the one
// playing now.
import { useAtomValue, useStore } from 'jotai';
import { useEffect, useRef, useState } from 'react';
import type { ChatAttachment } from '../../contracts/chat';
import { fileSizeOf, fileUrlOf, previewUrlOf, uploadProgressOf, uploadStatusOf } from '../attachments/attachment-rules';
import { freshAttachment } from '../attachments/fresh-attachment';
import { byteProgressLabel, isInFlight, phaseLabel } from '../composer/upload-phase';
import { clampRatio, progressOf } from './audio-rules';
import { audioPlayer, currentTrackAtom, playbackFailedAtom, playingAtom, positionAtom, probedDurationAtom, startTrack } from './now-playing';
import { useConversationOrigin, useMessageOrigin } from './origins';

// The file address, else the preview address.
const playableAddress = (attachment: ChatAttachment) => fileUrlOf(attachment) ?? previewUrlOf(attachment);

const storedDuration = (attachment: ChatAttachment) => {
  const ms = attachment.durationMs;
  return typeof ms === 'number' && Number.isFinite(ms) && ms > 0 ? ms / 1000 : 0;
};

// Each press plays from an address asked for then; a later press wins over one still asking.
let latestStart = 0;

// A detached element reads only the address's metadata, then lets go of it. An address that
// no longer answers is asked for again, once.
function useProbedDuration(attachment: ChatAttachment, src: string | null, wanted: boolean): number {
  const [probe, setProbe] = useState<{ src: string; duration: number } | null>(null);
  const latest = useRef(attachment);
  latest.current = attachment;
  useEffect(() => {
    if (!src || !wanted) return;
    const element = new Audio();
    element.preload = 'metadata';
    let renewed = false;
    let ended = false;
    const release = () => {
      element.removeAttribute('src');
      element.load();
    };
    const done = () => {
      if (Number.isFinite(element.duration) && element.duration > 0) setProbe({ src, duration: element.duration });
      release();
    };
    const failed = () => {
      if (renewed || ended) return;
      renewed = true;
      void freshAttachment(latest.current).then((fresh) => {
        const address = playableAddress(fresh);
        if (!ended && address && address !== src) element.src = address;
      });
    };
    element.addEventListener('loadedmetadata', done, { once: true });
    element.addEventListener('error', failed);
    element.src = src;
    return () => {
      ended = true;
      element.removeEventListener('loadedmetadata', done);
      element.removeEventListener('error', failed);
      release();
    };
  }, [src, wanted]);
  return probe?.src === src ? probe.duration : 0;
}

export function useAudioPlayer(attachment: ChatAttachment, title?: string, subtitle?: string) {
  const track = useAtomValue(currentTrackAtom);
  const active = track !== null && track.id === attachment.id;
  const position = useAtomValue(positionAtom);
  const playingNow = useAtomValue(playingAtom);
  const failedNow = useAtomValue(playbackFailedAtom);
  const probedNow = useAtomValue(probedDurationAtom);
  const conversation = useConversationOrigin();
  const message = useMessageOrigin();
  const [scrubbing, setScrubbing] = useState(false);
  const store = useStore();

  const src = playableAddress(attachment);
  const stored = storedDuration(attachment);
  const hostDuration = active ? probedNow : 0;
  const probed = useProbedDuration(attachment, src, stored === 0 && hostDuration === 0);
  const dur = stored || hostDuration || probed;

  const status = uploadStatusOf(attachment) ?? undefined;
  const uploading = status !== undefined && isInFlight(status);
  const failed = status === 'error';
  const busy = uploading || failed || !src;
  const pos = active ? position : 0;
  const playing = active && playingNow;
  const progress = uploadProgressOf(attachment);
  const size = fileSizeOf(attachment);

  // The address the message was listed with may have expired by the time it is played.
  const start = (startAt: number) => {
    if (!src) return;
    const press = ++latestStart;
    void freshAttachment(attachment).then((fresh) => {
      if (press === latestStart) play(playableAddress(fresh) ?? src, startAt);
    });
  };
  const play = (address: string, startAt: number) => {
    startTrack({
      id: attachment.id,
      src: address,
      title: title || message?.senderName || attachment.fileName,
      subtitle: subtitle || conversation?.name || '',
      category: attachment.category === 'voice' ? 'voice' : 'audio',
      duration: dur,
      conversationId: conversation?.conversationId ?? null,
      messageId: message?.messageId ?? null,
      startAt,
    }, store);
  };

  return {
    src,
    active,
    playing,
    pos,
    dur,
    progress: progressOf(pos, dur),
    scrubbing,
    setScrubbing,
    toggle: () => {
      if (busy) return;
      if (active) audioPlayer()?.toggle();
      else start(0);
    },
    seekToRatio: (ratio: number) => {
      if (busy || !(dur > 0)) return;
      const time = clampRatio(ratio) * dur;
      if (active) audioPlayer()?.seekTo(time);
      else start(time);
    },
    uploading,
    failed,
    playbackFailed: active && failedNow,
    busy,
    uploadStatus: status,
    uploadProgress: progress,
    uploadLabel: status ? phaseLabel(status, progress) : '',
    uploadBytes: uploading && size > 0 ? byteProgressLabel(progress * size, size) : '',
    started: playing || pos > 0,
  };
}

export type AudioPlayerState = ReturnType<typeof useAudioPlayer>;

// What a player's rail needs of its player.
export const railOptionsOf = (player: AudioPlayerState) => ({
  duration: player.dur,
  position: player.pos,
  disabled: player.busy,
  scrubbing: player.scrubbing,
  setScrubbing: player.setScrubbing,
  seekToRatio: player.seekToRatio,
  toggle: player.toggle,
});
