// One attachment's player: its address, duration and upload state, and whether it is the one
// playing now.
import { useAtomValue, useStore } from 'jotai';
import { useEffect, useState } from 'react';
import type { ChatAttachment } from '../../contracts/chat';
import { fileSizeOf, fileUrlOf, previewUrlOf, uploadProgressOf, uploadStatusOf } from '../attachments/attachment-rules';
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

// A detached element reads only the address's metadata, then lets go of it.
function useProbedDuration(src: string | null, wanted: boolean): number {
  const [probe, setProbe] = useState<{ src: string; duration: number } | null>(null);
  useEffect(() => {
    if (!src || !wanted) return;
    const element = new Audio();
    element.preload = 'metadata';
    const done = () => {
      if (Number.isFinite(element.duration) && element.duration > 0) setProbe({ src, duration: element.duration });
      element.removeAttribute('src');
      element.load();
    };
    element.addEventListener('loadedmetadata', done, { once: true });
    element.src = src;
    return () => {
      element.removeEventListener('loadedmetadata', done);
      element.removeAttribute('src');
      element.load();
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
  const probed = useProbedDuration(src, stored === 0 && hostDuration === 0);
  const dur = stored || hostDuration || probed;

  const status = uploadStatusOf(attachment) ?? undefined;
  const uploading = status !== undefined && isInFlight(status);
  const failed = status === 'error';
  const busy = uploading || failed || !src;
  const pos = active ? position : 0;
  const playing = active && playingNow;
  const progress = uploadProgressOf(attachment);
  const size = fileSizeOf(attachment);

  const start = (startAt: number) => {
    if (!src) return;
    startTrack({
      id: attachment.id,
      src,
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
