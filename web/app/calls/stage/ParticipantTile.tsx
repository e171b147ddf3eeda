// One participant on the stage or in the grid.
import { IconMicrophoneOff, IconPin, IconPinnedOff } from '@tabler/icons-react';
import { motion, useReducedMotion } from 'motion/react';
import { useEffect, useRef, type CSSProperties } from 'react';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import { cn } from '../../kit/cn';
import { HandBadge } from '../hands/HandBadge';
import { callMessages } from '../messages';
import type { CallTrack } from '../room/call-room';
import { avatarDiameter, COMPACT_BADGES_BELOW_PX, NAME_ONLY_BELOW_PX, tileRadius } from './layout';
import { SpeakingAvatar, SpeakingOutline } from './speaking';

export interface ParticipantTileProps {
  identity: string;
  displayName: string;
  avatarUrl: string | null;
  isLocal: boolean;
  speaking: boolean;
  microphoneMuted: boolean;
  track: CallTrack | null;
  videoMuted: boolean;
  isScreenShare: boolean;
  pinned: boolean;
  handRaised: boolean;
  onTogglePin(): void;
  onLowerHand?: () => void;
  variant: 'stage' | 'grid';
  index: number;
  height?: number;
  className?: string;
  style?: CSSProperties;
}

// A participant's video, attached for as long as it is shown; the stage and the mini view draw it alike.
export function TileVideo({ track, mirrored, contain, testId }: { track: CallTrack; mirrored: boolean; contain: boolean; testId?: string }) {
  const element = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const video = element.current;
    if (!video) return;
    track.attach(video);
    return () => track.detach(video);
  }, [track]);
  return (
    <video
      ref={element}
      data-testid={testId}
      muted
      autoPlay
      playsInline
      className={cn('absolute inset-0 size-full', contain ? 'object-contain' : 'object-cover', mirrored && '-scale-x-100')}
    />
  );
}

export function ParticipantTile(props: ParticipantTileProps) {
  const { identity, displayName, avatarUrl, isLocal, speaking, microphoneMuted, track, videoMuted, isScreenShare, pinned, handRaised, variant, index, height } = props;
  const reduced = useReducedMotion();
  const showsVideo = track !== null && track.attachable && !videoMuted;
  const nameOnly = !showsVideo && height !== undefined && height < NAME_ONLY_BELOW_PX;
  const compact = height !== undefined && height < COMPACT_BADGES_BELOW_PX;
  const name = isLocal ? callMessages.you : displayName;
  const diameter = avatarDiameter(height, variant);
  return (
    <motion.div
      data-testid={variant === 'stage' ? 'stage-tile' : 'participant-tile'}
      data-identity={identity}
      data-speaking={speaking || undefined}
      className={cn('group relative overflow-hidden border border-[var(--call-stage-hairline)] bg-[var(--call-stage-lift)]', props.className)}
      style={{ borderRadius: tileRadius(height), '--tile-avatar': `${diameter}px`, ...props.style } as CSSProperties}
      initial={reduced ? false : { opacity: 0 }}
      animate={{ opacity: 1 }}
      exit={reduced ? undefined : { opacity: 0 }}
      transition={{ duration: 0.16, ease: 'easeOut', delay: Math.min(index * 0.03, 0.24) }}
    >
      {showsVideo && <TileVideo track={track} mirrored={isLocal && !isScreenShare} contain={isScreenShare} />}
      {!showsVideo &&
        (nameOnly ? (
          <span className="absolute inset-0 grid place-items-center truncate px-2 text-sm">{name}</span>
        ) : (
          <span className="absolute inset-0 grid place-items-center">
            <SpeakingAvatar speaking={speaking}>
              <EntityAvatar seed={identity} src={avatarUrl} presenceMode="hidden" className="size-[var(--tile-avatar)]" />
            </SpeakingAvatar>
          </span>
        ))}
      <SpeakingOutline speaking={speaking} />
      {handRaised && <HandBadge isLocal={isLocal} name={displayName} compact={compact} onLower={props.onLowerHand} />}
      {!nameOnly && (
        <span
          className={cn(
            'absolute start-2 bottom-2 flex max-w-[80%] items-center gap-1 rounded-md bg-[var(--call-stage-plate)] px-2 py-0.5',
            compact ? 'text-[11px]' : 'text-xs',
          )}
          data-testid="name-plate"
        >
          {microphoneMuted && <IconMicrophoneOff className="size-3.5 shrink-0" aria-hidden data-testid="muted-mark" />}
          <span className="truncate">{name}</span>
        </span>
      )}
      <button
        type="button"
        aria-label={pinned ? callMessages.unpin : callMessages.pin}
        title={pinned ? callMessages.unpin : callMessages.pin}
        aria-pressed={pinned}
        onClick={props.onTogglePin}
        className={cn(
          'absolute end-2 top-2 grid size-7 place-items-center rounded-full bg-[var(--call-stage-plate)] opacity-0 transition-opacity group-hover:opacity-100 focus-visible:opacity-100',
          pinned && 'opacity-100',
        )}
      >
        {pinned ? <IconPinnedOff className="size-4" aria-hidden /> : <IconPin className="size-4" aria-hidden />}
      </button>
    </motion.div>
  );
}
