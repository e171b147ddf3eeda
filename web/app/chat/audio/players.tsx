// The message's players: an audio file with its tags and a voice note with its waveform.
import { MicIcon } from 'lucide-react';
import { useMemo, useRef, type ReactNode } from 'react';
import type { ChatAttachment } from '../../contracts/chat';
import { cn } from '../../kit/cn';
import { audioFileTitle, VOICE_BARS, waveformBars } from './audio-rules';
import { EqualiserGlyph, PlayerCapsule, PlayerReadout, SeekRail, TrackLabel, TransportKey } from './player-pieces';
import { railOptionsOf, useAudioPlayer, type AudioPlayerState } from './use-audio-player';
import { useTrackSeek } from './use-track-seek';

export interface PlayerProps {
  attachment: ChatAttachment;
  meta?: ReactNode;
}

const localIdOf = (attachment: ChatAttachment) => (typeof attachment._localId === 'string' ? attachment._localId : null);

function tags(attachment: ChatAttachment): { title: string | null; artist: string | null } {
  const metadata = attachment.metadata as { title?: unknown; artist?: unknown } | null | undefined;
  const pick = (value: unknown) => (typeof value === 'string' && value.trim() ? value.trim() : null);
  return { title: pick(metadata?.title), artist: pick(metadata?.artist) };
}

export function AudioAttachment({ attachment, meta }: PlayerProps) {
  const tag = tags(attachment);
  const title = audioFileTitle(attachment.fileName, tag.title);
  const player = useAudioPlayer(attachment, title, tag.artist ?? undefined);
  return (
    <PlayerCapsule failed={player.failed || player.playbackFailed} maxWidth="22rem" category="audio">
      <TransportKey player={player} localId={localIdOf(attachment)} />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <TrackLabel title={title} subtitle={tag.artist} />
        <SeekRail {...railOptionsOf(player)} />
        <PlayerReadout player={player} glyph={<EqualiserGlyph playing={player.playing} />} meta={meta} />
      </div>
    </PlayerCapsule>
  );
}

function VoiceBars({ waveform, progress, player }: { waveform: string | null; progress: number; player: AudioPlayerState }) {
  const bars = useMemo(() => waveformBars(waveform), [waveform]);
  const railRef = useRef<HTMLDivElement>(null);
  const rail = useTrackSeek({ railRef, ...railOptionsOf(player) });
  const reached = bars.filter((_, index) => (index + 0.5) / VOICE_BARS <= progress).length;
  return (
    <div ref={railRef} {...rail} data-slot="seek-rail" data-bars={bars.length} className={cn('flex h-8 cursor-pointer touch-none items-center gap-[2px] outline-none focus-visible:ring-2 focus-visible:ring-ring/50', player.busy && 'cursor-default')}>
      {bars.map((height, index) => (
        <span
          key={index}
          data-slot="voice-bar"
          aria-hidden
          className={cn(
            'chat-audio-voice-bar min-w-[2px] flex-1 rounded-full transition-[transform,background-color]',
            index < reached ? 'bg-primary' : 'bg-current/30',
            progress > 0 && index === reached && 'scale-110',
          )}
          style={{ height: `${height * 100}%`, animationDelay: `${index * 7}ms` }}
        />
      ))}
    </div>
  );
}

export function VoiceAttachment({ attachment, meta }: PlayerProps) {
  const player = useAudioPlayer(attachment);
  const waveform = typeof attachment.waveform === 'string' ? attachment.waveform : null;
  return (
    <PlayerCapsule failed={player.failed || player.playbackFailed} maxWidth="21rem" category="voice">
      <TransportKey player={player} localId={localIdOf(attachment)} />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <VoiceBars waveform={waveform} progress={player.progress} player={player} />
        <PlayerReadout player={player} glyph={<MicIcon className="size-3.5" aria-hidden />} meta={meta} />
      </div>
    </PlayerCapsule>
  );
}
