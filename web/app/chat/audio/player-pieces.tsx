// The parts every chat player is built from: the capsule, the transport key, the title line,
// the seek rail and the readout.
import { MusicIcon, PauseIcon, PlayIcon, RotateCcwIcon } from 'lucide-react';
import { useRef, type ReactNode } from 'react';
import { cn } from '../../kit/cn';
import { ProgressRing } from '../../kit/progress-ring';
import { getUploadControl } from '../composer/upload-controls';
import { isCancelable, isIndeterminate } from '../composer/upload-phase';
import { formatTrackTime } from './audio-rules';
import { audioMessages as text } from './messages';
import type { AudioPlayerState } from './use-audio-player';
import { useTrackSeek, type TrackSeekOptions } from './use-track-seek';
import './audio-player.css';

export function PlayerCapsule({ failed, maxWidth, children, category }: { failed: boolean; maxWidth: string; category: string; children: ReactNode }) {
  return (
    <div
      dir="rtl"
      data-slot="audio-player"
      data-category={category}
      data-failed={failed || undefined}
      className={cn('flex w-full items-center gap-2 rounded-full border border-transparent bg-background/40 p-1.5 pe-3', failed && 'border-destructive')}
      style={{ maxWidth }}
    >
      {children}
    </div>
  );
}

export function TransportKey({ player, localId }: { player: AudioPlayerState; localId: string | null }) {
  const control = localId ? getUploadControl(localId) : undefined;
  if (player.uploading && player.uploadStatus) {
    return (
      <button type="button" aria-label={text.cancelUpload} disabled={!isCancelable(player.uploadStatus) || !control} onClick={() => control?.cancel()} className="grid size-11 shrink-0 place-items-center">
        <ProgressRing size={44} progress={player.uploadProgress} indeterminate={isIndeterminate(player.uploadStatus)} label={player.uploadLabel} />
      </button>
    );
  }
  if (player.failed) {
    return (
      <button type="button" aria-label={text.retry} onClick={() => control?.retry()} className="grid size-11 shrink-0 place-items-center rounded-full bg-destructive text-white">
        <RotateCcwIcon className="size-5" aria-hidden />
      </button>
    );
  }
  return (
    <button
      type="button"
      aria-label={player.playing ? text.pause : text.play}
      disabled={!player.src}
      onClick={player.toggle}
      className="relative grid size-11 shrink-0 place-items-center rounded-full bg-primary text-primary-foreground disabled:opacity-50"
    >
      {player.playing && <span aria-hidden className="chat-audio-halo pointer-events-none absolute inset-0 rounded-full bg-primary" />}
      {player.playing ? <PauseIcon className="relative size-5" aria-hidden /> : <PlayIcon className="relative size-5" aria-hidden />}
    </button>
  );
}

export function TrackLabel({ title, subtitle }: { title: string; subtitle?: string | null }) {
  return (
    <div data-slot="track-label" className="flex min-w-0 items-center gap-1 text-sm">
      <span className="truncate font-medium">{title}</span>
      {subtitle && (
        <>
          <span aria-hidden className="opacity-60">
            •
          </span>
          <span className="max-w-[45%] truncate opacity-70">{subtitle}</span>
        </>
      )}
    </div>
  );
}

export type SeekRailProps = Omit<TrackSeekOptions, 'railRef'> & { className?: string };

export function SeekRail({ className, ...options }: SeekRailProps) {
  const railRef = useRef<HTMLDivElement>(null);
  const rail = useTrackSeek({ railRef, ...options });
  const share = options.duration > 0 ? Math.min(1, Math.max(0, options.position / options.duration)) : 0;
  return (
    <div
      ref={railRef}
      {...rail}
      data-slot="seek-rail"
      data-scrubbing={options.scrubbing || undefined}
      className={cn('group/rail relative flex h-4 min-w-0 flex-1 cursor-pointer touch-none items-center outline-none focus-visible:ring-2 focus-visible:ring-ring/50', options.disabled && 'cursor-default opacity-50', className)}
    >
      <div className={cn('relative h-[3px] w-full rounded-full bg-current/20 group-hover/rail:h-[5px]', options.scrubbing && 'h-[5px]')}>
        <div className="absolute inset-y-0 left-0 rounded-full bg-primary" style={{ width: `${share * 100}%` }} />
        <div
          aria-hidden
          className={cn('absolute top-1/2 size-2.5 -translate-x-1/2 -translate-y-1/2 rounded-full bg-primary opacity-0 group-hover/rail:opacity-100', options.scrubbing && 'opacity-100')}
          style={{ left: `${share * 100}%` }}
        />
      </div>
    </div>
  );
}

export function PlayerReadout({ player, glyph, meta }: { player: AudioPlayerState; glyph: ReactNode; meta?: ReactNode }) {
  const time = player.started ? player.pos : player.dur;
  return (
    <div data-slot="player-readout" className="flex items-center gap-1.5 text-[0.7rem] opacity-80">
      {glyph}
      <span dir="ltr" data-slot="player-time">
        {formatTrackTime(time)}
        {player.started && player.dur > 0 && ` / ${formatTrackTime(player.dur)}`}
      </span>
      {player.uploading && <span>{player.uploadLabel}</span>}
      {player.uploadBytes && <span className="hidden sm:inline">{player.uploadBytes}</span>}
      {meta && <span className="ms-auto">{meta}</span>}
    </div>
  );
}

export function EqualiserGlyph({ playing }: { playing: boolean }) {
  if (!playing) return <MusicIcon className="size-3.5" aria-hidden />;
  return (
    <span aria-hidden className="flex h-3.5 w-3.5 items-end gap-px">
      {[0, 130, 260, 390].map((delay) => (
        <span key={delay} className="chat-audio-equaliser-bar w-0.5 rounded-sm bg-current" style={{ animationDelay: `${delay}ms` }} />
      ))}
    </span>
  );
}
