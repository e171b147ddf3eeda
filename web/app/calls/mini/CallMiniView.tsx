// The small form of a call: header, the focus and up to three more, the emotes and the controls.
// Drawn in a docked card, a browser picture-in-picture window or the desktop pop-out window.
import { IconGripVertical, IconMaximize, IconMicrophoneOff, IconUsers } from '@tabler/icons-react';
import { useRef, type ReactNode } from 'react';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import { toPersianDigits } from '../../format/digits';
import { cn } from '../../kit/cn';
import { EmoteLayer } from '../emotes/EmoteLayer';
import type { LiveEmote } from '../emotes/emote-rules';
import { callMessages } from '../messages';
import type { CallTrack } from '../room/call-room';
import { fitGrid, stageOrientation } from '../stage/layout';
import { SpeakingAvatar, SpeakingOutline } from '../stage/speaking';
import { TileVideo } from '../stage/ParticipantTile';
import { useStageSize } from '../stage/use-stage-size';
import { DockedCard, type DockedCardParts } from './DockedCard';
import { MINI_CELL, miniCapacity, miniHiddenCount, type MiniFocus } from './mini-rules';

export type MiniChrome = 'docked' | 'pip' | 'relay';

export interface MiniViewParticipant {
  focus: MiniFocus;
  focusName: string;
  speaking: boolean;
  track?: CallTrack | null;
  videoMuted: boolean;
  media?: ReactNode;
}

export interface CallMiniViewProps {
  title: string;
  status: string | null;
  focus: MiniFocus | null;
  focusName: string | null;
  speaking: boolean;
  track?: CallTrack | null;
  videoMuted: boolean;
  overflow: number;
  presenting: boolean;
  onExpand(): void;
  controls: ReactNode;
  chrome?: MiniChrome;
  media?: ReactNode;
  participants: readonly MiniViewParticipant[];
  emotes: readonly LiveEmote[];
  onHeaderPointerDown?: (event: React.PointerEvent<HTMLElement>) => void;
}

// The attribute that marks the pop-out window's header as the part that moves the window.
export const DRAG_REGION_ATTRIBUTE = 'data-qiro-drag-region';

function MiniItem({ item, presenting }: { item: MiniViewParticipant; presenting: boolean }) {
  const { focus, track } = item;
  const showsVideo = !item.media && track && track.attachable && !item.videoMuted;
  return (
    <div
      data-testid="call-mini-participant"
      data-identity={focus.identity}
      className="relative size-full min-h-0 min-w-0 overflow-hidden rounded-lg border border-[var(--call-stage-hairline)] bg-[var(--call-stage-lift)]"
    >
      {item.media ??
        (showsVideo ? (
          <TileVideo track={track} contain={focus.kind === 'screen'} mirrored={focus.isLocal && focus.kind !== 'screen'} testId="call-mini-video" />
        ) : (
          <span className="absolute inset-0 grid place-items-center">
            <SpeakingAvatar speaking={item.speaking}>
              <EntityAvatar seed={focus.identity} src={null} presenceMode="hidden" className="size-14" />
            </SpeakingAvatar>
          </span>
        ))}
      <SpeakingOutline speaking={item.speaking} />
      {presenting && (
        <span className="absolute end-1.5 top-1.5 rounded-md bg-primary px-1.5 text-[11px] text-primary-foreground">{callMessages.sharingScreen}</span>
      )}
      {item.focusName && (
        <span className="absolute bottom-1.5 start-1.5 flex max-w-[85%] items-center gap-1 rounded-md bg-[var(--call-stage-plate)] px-1.5 text-[11px]">
          {focus.microphoneMuted && <IconMicrophoneOff aria-hidden className="size-3 shrink-0" />}
          <span className="truncate">{item.focusName}</span>
        </span>
      )}
    </div>
  );
}

function MiniMedia(props: CallMiniViewProps) {
  const area = useRef<HTMLDivElement>(null);
  const size = useStageSize(area);
  const measured = size.width > 0 && size.height > 0 ? size : null;
  const capacity = miniCapacity(measured);
  const focusItem: MiniViewParticipant | null = props.focus
    ? { focus: props.focus, focusName: props.focusName ?? '', speaking: props.speaking, track: props.track ?? null, videoMuted: props.videoMuted, media: props.media }
    : null;
  const items = [...(focusItem ? [focusItem] : []), ...props.participants].slice(0, capacity);
  const hidden = miniHiddenCount(props.overflow, items.length);
  const splitScreen = props.focus?.kind === 'screen' && items.length > 1;
  const orientation = splitScreen ? stageOrientation(size, items.length - 1) : 'none';
  const grid = splitScreen ? null : fitGrid(items.length, { width: size.width, height: size.height, gap: MINI_CELL.gap });
  return (
    <div ref={area} data-testid="call-mini-media" className="relative min-h-0 flex-1">
      {splitScreen ? (
        <div className={cn('flex size-full gap-2', orientation === 'inline' ? 'flex-row' : 'flex-col')}>
          <div className="min-h-0 min-w-0 flex-1">
            <MiniItem item={items[0]!} presenting={props.presenting} />
          </div>
          <div className={cn('flex shrink-0 gap-2', orientation === 'inline' ? 'w-[32%] flex-col' : 'h-[32%] flex-row')}>
            {items.slice(1).map((item) => (
              <div key={item.focus.identity} className="min-h-0 min-w-0 flex-1">
                <MiniItem item={item} presenting={false} />
              </div>
            ))}
          </div>
        </div>
      ) : (
        <div className="grid size-full gap-2" style={{ gridTemplateColumns: `repeat(${grid?.columns ?? 1}, minmax(0, 1fr))`, gridAutoRows: 'minmax(0, 1fr)' }}>
          {items.map((item, index) => (
            <MiniItem key={item.focus.identity} item={item} presenting={index === 0 && props.presenting} />
          ))}
        </div>
      )}
      {hidden > 0 && (
        <span
          role="img"
          aria-label={callMessages.moreInCall(toPersianDigits(hidden))}
          className="absolute end-1.5 top-1.5 flex items-center gap-1 rounded-full bg-[var(--call-stage-plate)] px-2 text-xs"
        >
          <IconUsers aria-hidden className="size-3.5" />
          {toPersianDigits(hidden)}
        </span>
      )}
      <EmoteLayer emotes={props.emotes} className="bottom-2 start-3" />
    </div>
  );
}

function MiniBody(props: CallMiniViewProps & { chrome: MiniChrome }) {
  return (
    <>
      <header
        {...(props.chrome === 'relay' ? { [DRAG_REGION_ATTRIBUTE]: '' } : {})}
        onPointerDown={props.onHeaderPointerDown}
        className={cn('flex shrink-0 items-center gap-2 px-2 py-1.5', props.chrome === 'docked' && 'cursor-grab touch-none')}
      >
        {props.chrome === 'docked' && <IconGripVertical aria-hidden className="size-4 shrink-0 opacity-60" />}
        <div className="min-w-0 flex-1">
          <h2 className="truncate text-sm font-semibold">{props.title}</h2>
          <p data-testid="call-progress" className="truncate text-xs opacity-75">
            {props.status ?? ''}
          </p>
        </div>
        <button
          type="button"
          aria-label={callMessages.backToCall}
          title={callMessages.backToCall}
          onClick={props.onExpand}
          className="grid size-8 shrink-0 place-items-center rounded-full hover:bg-[var(--call-stage-plate)]"
        >
          <IconMaximize aria-hidden className="size-4" />
        </button>
      </header>
      <div className="flex min-h-0 flex-1 flex-col px-2">
        <MiniMedia {...props} />
      </div>
      {/* In the card the bar fills the width: the corner below it is left to the resize handle. */}
      <footer className={cn('@container flex shrink-0 justify-center px-2 pt-2', props.chrome === 'docked' ? 'pb-7' : 'pb-2')}>{props.controls}</footer>
    </>
  );
}

export function CallMiniView({ chrome = 'docked', ...props }: CallMiniViewProps) {
  const section = (extra: string, parts?: DockedCardParts) => (
    <section data-testid="call-mini" aria-label={callMessages.callInProgress} data-chrome={chrome} className={cn('call-stage-surface flex flex-col overflow-hidden', extra)}>
      <MiniBody {...props} chrome={chrome} onHeaderPointerDown={parts?.onHeaderPointerDown ?? props.onHeaderPointerDown} />
      {parts?.resizeHandle}
    </section>
  );
  if (chrome === 'docked') return <DockedCard>{(parts) => section('relative size-full rounded-2xl border border-[var(--call-stage-hairline)] shadow-2xl', parts)}</DockedCard>;
  return section('fixed inset-0');
}
