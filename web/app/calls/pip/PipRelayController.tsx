// The main page's side of the desktop pop-out window: it shows the window whenever the main
// window is away (or the person popped the call out) and feeds it while it shows.
import { useEffect, useRef, useState } from 'react';
import { hostBridge, type HostBridge } from '../../../desktop/host-bridge';
import { useCallMiniViewModel, type CallMiniViewModel } from '../mini/use-call-mini-view-model';
import { useCallRoom } from '../room/LiveRoomProvider';
import { useHandsAndEmotes } from '../session/hands-and-emotes';
import type { PipWindowState } from './pip-channel';
import { PipFrameRelay, type PipActionHandlers } from './PipFrameRelay';
import { readThemeChoice } from '../../runtime/theme-choice';
import { pipWindowOf } from './pip-window';

export const PIP_POLL_MS = 1000;

export interface PipRelayControllerProps {
  liveRoomId: string;
  title: string;
  status: string | null;
  onExpand(): void;
  onLeave(): void;
  onOpenChange(open: boolean): void;
  manualOpen: boolean;
  // A pop-out the person asked for whose window could not be shown.
  onManualFailed(): void;
}

export function windowState(model: CallMiniViewModel, extras: Pick<PipWindowState, 'title' | 'status' | 'isHandRaised' | 'emotes'>): PipWindowState {
  return {
    ...extras,
    focus: model.focus,
    focusName: model.focusName,
    speaking: model.speaking,
    participants: model.participants.map(({ focus, focusName, speaking, videoMuted }) => ({ focus, focusName, speaking, videoMuted })),
    overflow: model.overflow,
    presenting: model.presenting,
    microphoneEnabled: model.microphoneEnabled,
    cameraEnabled: model.cameraEnabled,
  };
}

// A failed read counts as present: the call stays in the main window.
async function mainWindowAway(bridge: HostBridge): Promise<boolean> {
  try {
    const [visible, minimized, focused] = await Promise.all(
      ['plugin:window|is_visible', 'plugin:window|is_minimized', 'plugin:window|is_focused'].map((command) => bridge.invoke(command)),
    );
    return visible === false || minimized === true || focused === false;
  } catch {
    return false;
  }
}

export function PipRelayController(props: PipRelayControllerProps) {
  const bridge = hostBridge();
  const { room } = useCallRoom();
  const model = useCallMiniViewModel({ subscribe: false });
  const { hands, emotes } = useHandsAndEmotes();
  const state = windowState(model, { title: props.title, status: props.status, isHandRaised: hands.isLocalRaised, emotes: [...emotes.live] });
  const [showing, setShowing] = useState(false);
  const latest = useRef({ props, state, showing });
  latest.current = { props, state, showing };

  useEffect(() => props.onOpenChange(showing), [showing]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    if (!bridge) return;
    const pip = pipWindowOf(bridge);
    let running = false;
    let stopped = false;
    const poll = async () => {
      if (running || stopped) return;
      running = true;
      try {
        const { props: current, state: now, showing: shown } = latest.current;
        if (!(await mainWindowAway(bridge)) && !current.manualOpen) {
          if (shown) await pip.end(current.liveRoomId);
          if (!stopped) setShowing(false);
        } else {
          const shownNow = await pip.show(current.liveRoomId, now);
          if (stopped) return;
          setShowing(shownNow);
          if (!shownNow && current.manualOpen) current.onManualFailed();
        }
      } finally {
        running = false;
      }
    };
    void poll();
    const timer = setInterval(() => void poll(), PIP_POLL_MS);
    return () => {
      stopped = true;
      clearInterval(timer);
      void pip.end(latest.current.props.liveRoomId);
    };
  }, [bridge]);

  useEffect(() => {
    if (!bridge || !props.manualOpen) return;
    setShowing(true);
    const { props: current, state: now } = latest.current;
    void pipWindowOf(bridge)
      .show(current.liveRoomId, now)
      .then((shown) => {
        if (shown || !latest.current.props.manualOpen) return;
        setShowing(false);
        latest.current.props.onManualFailed();
      });
  }, [bridge, props.manualOpen]);

  const handlers: PipActionHandlers = {
    'toggle-microphone': () => void room.setMicrophoneEnabled(!model.microphoneEnabled).catch(() => undefined),
    'toggle-camera': () => void room.setCameraEnabled(!model.cameraEnabled).catch(() => undefined),
    'toggle-hand': () => hands.toggle(),
    emote: (action) => action.emoji && emotes.send(action.emoji),
    leave: () => props.onLeave(),
    expand: () => props.onExpand(),
  };

  return <PipFrameRelay enabled={showing} liveRoomId={props.liveRoomId} state={{ ...state, theme: readThemeChoice() }} tracks={model.mediaTracks} handlers={handlers} />;
}
