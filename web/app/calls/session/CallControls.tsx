// The call's control bar: microphone, camera, screen share, hand, devices, and leave.
import {
  IconCamera,
  IconDeviceDesktop,
  IconDeviceDesktopOff,
  IconDots,
  IconHandStop,
  IconMicrophone,
  IconMicrophoneOff,
  IconPhoneOff,
  IconSettings,
  IconVideo,
  IconVideoOff,
  IconVolume,
} from '@tabler/icons-react';
import { useRef, useState, type ReactNode } from 'react';
import { cn } from '../../kit/cn';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '../../kit/dropdown-menu';
import { toast } from '../../kit/toast/toaster';
import { Tooltip, TooltipContent, TooltipTrigger } from '../../kit/tooltip';
import { useIsMobile } from '../../kit/use-is-mobile';
import { EmotePicker } from '../emotes/EmotePicker';
import type { Emote } from '../emotes/emote-rules';
import { callMessages } from '../messages';
import type { MediaKind } from '../room/call-room';
import { entryForDevice, type DeviceEntry } from '../room/device-list';
import { switchDeviceWithFallback } from '../room/device-switch';
import { useCallRoom, useRoomSnapshot } from '../room/LiveRoomProvider';
import { CallControlButton } from './CallControlButton';
import { platformHasScreenPermission, screenShareFailureText, startScreenShare } from './control-actions';
import { canCaptureScreen, canChooseAudioOutput, useMediaDeviceList } from './use-media-device-list';

type PendingKey = 'microphone' | 'camera' | 'screen' | 'devices';

export interface CallControlsProps {
  onLeave(): void;
  isHandRaised?: boolean;
  onToggleHand?: () => void;
  onEmote?: (emoji: Emote) => void;
  variant?: 'floating' | 'bare';
  compact?: boolean;
  responsive?: boolean;
}

const KIND_SECTIONS: { kind: MediaKind; title: string; icon: typeof IconMicrophone }[] = [
  { kind: 'audioinput', title: callMessages.microphone, icon: IconMicrophone },
  { kind: 'videoinput', title: callMessages.camera, icon: IconCamera },
  { kind: 'audiooutput', title: callMessages.speaker, icon: IconVolume },
];

export function CallControls({ onLeave, isHandRaised = false, onToggleHand, onEmote, variant = 'floating', compact = false, responsive = false }: CallControlsProps) {
  const { room } = useCallRoom();
  const snapshot = useRoomSnapshot();
  const devices = useMediaDeviceList();
  const smallScreen = useIsMobile();
  const narrow = smallScreen || compact;
  const [pending, setPending] = useState<ReadonlySet<PendingKey>>(new Set());

  const local = snapshot.participants.find((participant) => participant.isLocal);
  const microphoneOn = local?.microphoneEnabled ?? false;
  const cameraOn = Boolean(local?.camera && !local.camera.muted);
  const sharing = Boolean(local?.screenShare && !local.screenShare.muted);
  const otherSharing = snapshot.participants.some((participant) => !participant.isLocal && participant.screenShare && !participant.screenShare.muted);
  const screenCapture = canCaptureScreen();
  const outputs = canChooseAudioOutput();
  const sections = KIND_SECTIONS.filter(({ kind }) => devices[kind].length > 0 && (kind !== 'audiooutput' || outputs));

  const run = async (key: PendingKey, action: () => Promise<void>, failure: (error: unknown) => string | null) => {
    setPending((current) => new Set(current).add(key));
    try {
      await action();
    } catch (error) {
      const text = failure(error);
      if (text) toast.error(text);
    } finally {
      setPending((current) => {
        const next = new Set(current);
        next.delete(key);
        return next;
      });
    }
  };

  const toggleMicrophone = () => void run('microphone', () => room.setMicrophoneEnabled(!microphoneOn), () => callMessages.microphoneUnavailable);
  const toggleCamera = () => void run('camera', () => room.setCameraEnabled(!cameraOn), () => callMessages.cameraUnavailable);
  const toggleScreen = () => {
    if (otherSharing && !sharing) return;
    const starting = !sharing;
    void run('screen', () => (starting ? startScreenShare(room) : room.setScreenShareEnabled(false)), (error) =>
      screenShareFailureText(starting, error, platformHasScreenPermission()),
    );
  };
  const chooseDevice = (kind: MediaKind, deviceId: string) =>
    void run('devices', () => switchDeviceWithFallback(room, kind, deviceId), () => callMessages.deviceChangeFailed);

  const screenLabel = sharing ? callMessages.stopScreenShare : otherSharing ? callMessages.otherSharing : callMessages.startScreenShare;
  const showMore = narrow && (screenCapture || (smallScreen && !compact));
  const buttonSize = variant === 'floating' && smallScreen && !compact ? 'lg' : 'md';

  return (
    <div
      data-testid="call-controls"
      className={cn(
        'flex items-center gap-2',
        variant === 'floating' && 'rounded-full border border-[var(--call-stage-hairline)] bg-[var(--call-stage-plate)] px-3 py-2 shadow-lg backdrop-blur-md',
        variant === 'floating' && smallScreen && !compact && 'gap-3 px-4 py-3',
      )}
    >
      <CallControlButton
        label={microphoneOn ? callMessages.muteMicrophone : callMessages.unmuteMicrophone}
        active={microphoneOn}
        tone="danger"
        size={buttonSize}
        pending={pending.has('microphone')}
        onClick={toggleMicrophone}
      >
        {microphoneOn ? <IconMicrophone aria-hidden /> : <IconMicrophoneOff aria-hidden />}
      </CallControlButton>
      <CallControlButton
        label={cameraOn ? callMessages.cameraOff : callMessages.cameraOn}
        active={cameraOn}
        tone="danger"
        size={buttonSize}
        pending={pending.has('camera')}
        onClick={toggleCamera}
      >
        {cameraOn ? <IconVideo aria-hidden /> : <IconVideoOff aria-hidden />}
      </CallControlButton>
      {!narrow && screenCapture && (
        <CallControlButton label={screenLabel} active={sharing} size={buttonSize} pending={pending.has('screen')} disabled={otherSharing && !sharing} onClick={toggleScreen}>
          {sharing ? <IconDeviceDesktopOff aria-hidden /> : <IconDeviceDesktop aria-hidden />}
        </CallControlButton>
      )}
      {onToggleHand && (
        <span data-mini-control="hand" className={cn(responsive && 'hidden @min-[19rem]:contents')}>
          <CallControlButton label={isHandRaised ? callMessages.lowerHand : callMessages.raiseHand} active={isHandRaised} pressed={isHandRaised} size={buttonSize} onClick={onToggleHand}>
            <IconHandStop aria-hidden />
          </CallControlButton>
        </span>
      )}
      {onEmote && (
        <span data-mini-control="emote" className={cn(responsive && 'hidden @min-[21.5rem]:contents')}>
          <EmotePicker size={buttonSize} onSelect={onEmote} />
        </span>
      )}
      {!narrow && (
        <DevicePicker disabled={sections.length === 0}>
          {sections.map(({ kind, title }, index) => (
            <div key={kind}>
              {index > 0 && <DropdownMenuSeparator />}
              <DropdownMenuLabel>{title}</DropdownMenuLabel>
              <DeviceChoiceList entries={devices[kind]} activeId={snapshot.activeDevices[kind]} onChoose={(id) => chooseDevice(kind, id)} />
            </div>
          ))}
        </DevicePicker>
      )}
      {showMore && (
        <DropdownMenu>
          <DropdownMenuTrigger aria-label={callMessages.more} className="grid size-10 place-items-center rounded-full text-[var(--call-stage-ink)] hover:bg-[var(--call-stage-plate)]">
            <IconDots aria-hidden />
          </DropdownMenuTrigger>
          <DropdownMenuContent align="center" side="top">
            {screenCapture && (
              <DropdownMenuItem disabled={(otherSharing && !sharing) || pending.has('screen')} onSelect={toggleScreen}>
                <IconDeviceDesktop aria-hidden />
                {screenLabel}
              </DropdownMenuItem>
            )}
            {smallScreen &&
              !compact &&
              KIND_SECTIONS.filter(({ kind }) => kind !== 'audiooutput' || outputs).flatMap(({ kind, icon: Icon }) =>
                devices[kind]
                  .filter((entry) => entry.name)
                  .map((entry) => (
                    <DropdownMenuItem key={`${kind}:${entry.id}`} onSelect={() => chooseDevice(kind, entry.id)}>
                      <Icon aria-hidden />
                      {entry.name}
                    </DropdownMenuItem>
                  )),
              )}
          </DropdownMenuContent>
        </DropdownMenu>
      )}
      <span aria-hidden className="mx-1 h-6 w-px bg-[var(--call-stage-hairline)]" />
      <CallControlButton label={callMessages.leaveCall} active={false} tone="danger" size={buttonSize} onClick={onLeave}>
        <IconPhoneOff aria-hidden />
      </CallControlButton>
    </div>
  );
}

// The settings button's tooltip stays down while its menu is open and when closing the menu gives
// the button its focus back, which would otherwise open the tooltip and leave it standing.
function DevicePicker({ disabled, children }: { disabled: boolean; children: ReactNode }) {
  const [tooltipOpen, setTooltipOpen] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const refocusing = useRef(false);
  return (
    <DropdownMenu
      open={menuOpen}
      onOpenChange={(open) => {
        setMenuOpen(open);
        if (open) setTooltipOpen(false);
      }}
    >
      <Tooltip open={tooltipOpen && !menuOpen} onOpenChange={(open) => setTooltipOpen(open && !refocusing.current)}>
        <TooltipTrigger asChild>
          <DropdownMenuTrigger
            ref={trigger}
            aria-label={callMessages.chooseDevices}
            disabled={disabled}
            className="grid size-10 place-items-center rounded-full text-[var(--call-stage-ink)] hover:bg-[var(--call-stage-plate)] disabled:opacity-50"
          >
            <IconSettings aria-hidden />
          </DropdownMenuTrigger>
        </TooltipTrigger>
        <TooltipContent>{callMessages.chooseDevices}</TooltipContent>
      </Tooltip>
      <DropdownMenuContent
        align="center"
        side="top"
        onCloseAutoFocus={(event) => {
          event.preventDefault();
          refocusing.current = true;
          trigger.current?.focus();
          refocusing.current = false;
        }}
      >
        {children}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

function DeviceChoiceList({ entries, activeId, onChoose }: { entries: DeviceEntry[]; activeId: string | undefined; onChoose(id: string): void }) {
  const selected = entryForDevice(entries, activeId);
  return (
    <DropdownMenuRadioGroup value={selected?.id ?? ''} onValueChange={onChoose}>
      {entries.map((entry) => (
        <DropdownMenuRadioItem key={entry.id} value={entry.id}>
          {entry.name || callMessages.unnamedDevice}
        </DropdownMenuRadioItem>
      ))}
    </DropdownMenuRadioGroup>
  );
}
