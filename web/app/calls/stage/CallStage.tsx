// The body of the call dialog: the stage, the tiles within the budget, the "+N" tile and the bar.
import { AnimatePresence } from 'motion/react';
import { useMemo, useRef, useState, type CSSProperties } from 'react';
import { toPersianDigits } from '../../format/digits';
import { cn } from '../../kit/cn';
import { useIsMobile } from '../../kit/use-is-mobile';
import { personName, usePeopleById } from '../host/people';
import type { CallParticipant } from '../room/call-room';
import { useRoomSnapshot } from '../room/LiveRoomProvider';
import { EmoteLayer } from '../emotes/EmoteLayer';
import { orderByHand } from '../hands/hand-rules';
import { callMessages } from '../messages';
import { CallControls } from '../session/CallControls';
import { useHandsAndEmotes } from '../session/hands-and-emotes';
import { fitGrid, layoutTiles, overflowRadius, SMALL_SCREEN_TILE_BUDGET, stripGeometry, TILE_BUDGET, unmeasuredColumns } from './layout';
import { ParticipantTile } from './ParticipantTile';
import { screenSharer, useStageIdentity, useSubscriptions } from './stage-choice';
import { useStageSize } from './use-stage-size';

export interface CallStageProps {
  onLeave(): void;
  canModerate?: boolean;
  liveRoomId: string;
  className?: string;
}

export function CallStage({ onLeave, canModerate = false, className }: CallStageProps) {
  const snapshot = useRoomSnapshot();
  const { hands, emotes, lowerHandOf, nameFor } = useHandsAndEmotes();
  const ordered = useMemo(() => orderByHand(snapshot.participants, hands.raisedAt), [snapshot.participants, hands.raisedAt]);
  const people = usePeopleById();
  const smallScreen = useIsMobile();
  const [pinnedIdentity, setPinnedIdentity] = useState<string | null>(null);
  const area = useRef<HTMLDivElement>(null);
  const size = useStageSize(area);

  const present = pinnedIdentity && snapshot.participants.some((participant) => participant.identity === pinnedIdentity) ? pinnedIdentity : null;
  const stageIdentity = useStageIdentity(snapshot, present);
  const layout = useMemo(
    () => layoutTiles(ordered, { budget: smallScreen ? SMALL_SCREEN_TILE_BUDGET : TILE_BUDGET, stageIdentity }),
    [ordered, smallScreen, stageIdentity],
  );
  useSubscriptions(snapshot, layout);

  const speaking = new Set(snapshot.activeSpeakers);
  const sharer = screenSharer(snapshot.participants);
  const stripCount = layout.tiles.length + (layout.overflow > 0 ? 1 : 0);
  const strip = stripGeometry(size, stripCount, layout.stage !== null);
  const grid = layout.stage ? null : fitGrid(stripCount, { width: size.width, height: size.height, gap: strip.gap });

  const tile = (participant: CallParticipant, variant: 'stage' | 'grid', index: number, height: number | undefined, style?: CSSProperties) => {
    const showsShare = variant === 'stage' && sharer?.identity === participant.identity;
    const track = showsShare ? participant.screenShare : participant.camera;
    const person = people.get(participant.identity);
    return (
      <ParticipantTile
        key={participant.identity}
        identity={participant.identity}
        displayName={personName(person)}
        avatarUrl={person?.avatarUrl ?? null}
        isLocal={participant.isLocal}
        speaking={speaking.has(participant.identity)}
        microphoneMuted={!participant.microphoneEnabled}
        track={track}
        videoMuted={track?.muted ?? true}
        isScreenShare={showsShare}
        pinned={present === participant.identity}
        handRaised={hands.raised.has(participant.identity)}
        {...(canModerate ? { onLowerHand: () => lowerHandOf(participant.identity) } : {})}
        onTogglePin={() => setPinnedIdentity((current) => (current === participant.identity ? null : participant.identity))}
        variant={variant}
        index={index}
        height={height}
        style={style}
      />
    );
  };

  const shown = new Set([...(layout.stage ? [layout.stage.identity] : []), ...layout.tiles.map((participant) => participant.identity)]);
  const hiddenHands = [...hands.raised].filter((identity) => !shown.has(identity)).length;
  const tileHeight = layout.stage ? strip.tileHeight : grid?.tileHeight;
  const tileStyle: CSSProperties = layout.stage
    ? { width: strip.tileWidth, height: strip.tileHeight, flex: 'none' }
    : grid
      ? { width: grid.tileWidth, height: grid.tileHeight }
      : { width: `calc((100% - ${strip.gap * (unmeasuredColumns(stripCount) - 1)}px) / ${unmeasuredColumns(stripCount)})`, aspectRatio: '16 / 9' };
  const overflowTile =
    layout.overflow > 0 ? (
      <div
        key="overflow"
        data-testid="overflow-tile"
        className="grid place-items-center border border-[var(--call-stage-hairline)] bg-[var(--call-stage-lift)] text-lg font-semibold"
        style={{ ...tileStyle, borderRadius: overflowRadius(tileHeight) }}
      >
        <span>
          {`+${toPersianDigits(layout.overflow)}`}
          {hiddenHands > 0 && (
            <>
              {'· '}
              <span aria-hidden className="text-base">✋</span>
              <span aria-hidden>{toPersianDigits(hiddenHands)}</span>
              <span className="sr-only">{callMessages.raisedHands(toPersianDigits(hiddenHands))}</span>
            </>
          )}
        </span>
      </div>
    ) : null;

  return (
    <div className={cn('call-stage-surface relative flex min-h-0 flex-1 flex-col p-3 pb-20', className)}>
      <div ref={area} className="relative min-h-0 flex-1">
        {layout.stage ? (
          <div className={cn('flex size-full', strip.orientation === 'inline' ? 'flex-row' : 'flex-col')} style={{ gap: strip.gap }}>
            <div className="min-h-0 min-w-0 flex-1">{tile(layout.stage, 'stage', 0, undefined, { width: '100%', height: '100%' })}</div>
            {stripCount > 0 && (
              <div
                className={cn('flex shrink-0', strip.orientation === 'inline' ? 'flex-col overflow-y-auto' : 'flex-row overflow-x-auto')}
                style={{ gap: strip.gap, [strip.orientation === 'inline' ? 'width' : 'height']: strip.orientation === 'inline' ? strip.tileWidth : strip.tileHeight }}
              >
                <AnimatePresence>{layout.tiles.map((participant, index) => tile(participant, 'grid', index + 1, strip.tileHeight, tileStyle))}</AnimatePresence>
                {overflowTile}
              </div>
            )}
          </div>
        ) : (
          <div className="flex size-full flex-wrap content-center items-center justify-center" style={{ gap: strip.gap }}>
            <AnimatePresence>{layout.tiles.map((participant, index) => tile(participant, 'grid', index, grid?.tileHeight, tileStyle))}</AnimatePresence>
            {overflowTile}
          </div>
        )}
      </div>
      <EmoteLayer emotes={emotes.live} nameFor={nameFor} className="bottom-24 start-6" />
      <div className="absolute bottom-4 left-1/2 -translate-x-1/2">
        <CallControls onLeave={onLeave} isHandRaised={hands.isLocalRaised} onToggleHand={hands.toggle} onEmote={emotes.send} />
      </div>
    </div>
  );
}
