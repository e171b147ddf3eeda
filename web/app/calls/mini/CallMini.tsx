// The mini view fed by the room: the view model, the hands and emotes, and the compact controls.
import { CallControls } from '../session/CallControls';
import { useHandsAndEmotes } from '../session/hands-and-emotes';
import { CallMiniView, type MiniChrome } from './CallMiniView';
import { useCallMiniViewModel } from './use-call-mini-view-model';

export interface CallMiniProps {
  title: string;
  status: string | null;
  onExpand(): void;
  onLeave(): void;
  chrome?: MiniChrome;
}

export function CallMini({ title, status, onExpand, onLeave, chrome = 'docked' }: CallMiniProps) {
  const model = useCallMiniViewModel({ subscribe: chrome === 'docked' });
  const { hands, emotes } = useHandsAndEmotes();
  return (
    <CallMiniView
      title={title}
      status={status}
      focus={model.focus}
      focusName={model.focusName}
      speaking={model.speaking}
      track={model.track}
      videoMuted={model.videoMuted}
      overflow={model.overflow}
      presenting={model.presenting}
      onExpand={onExpand}
      chrome={chrome}
      participants={model.participants}
      emotes={emotes.live}
      controls={
        <CallControls
          onLeave={onLeave}
          isHandRaised={hands.isLocalRaised}
          onToggleHand={hands.toggle}
          onEmote={emotes.send}
          variant="bare"
          compact
          responsive={chrome !== 'docked'}
        />
      }
    />
  );
}
