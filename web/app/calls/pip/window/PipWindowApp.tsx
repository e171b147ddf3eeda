// The desktop pop-out window's page: draws the call from the state and frames the main page
// relays, and sends the person's presses back. It never touches media itself.
import { IconHandStop, IconMicrophone, IconMicrophoneOff, IconPhoneOff, IconVideo, IconVideoOff } from '@tabler/icons-react';
import { useCallback, useEffect, useReducer, useRef, type PointerEvent } from 'react';
import { hostBridge } from '../../../../desktop/host-bridge';
import { EmotePicker } from '../../emotes/EmotePicker';
import type { Emote } from '../../emotes/emote-rules';
import { callMessages } from '../../messages';
import { CallMiniView } from '../../mini/CallMiniView';
import { CallControlButton } from '../../session/CallControlButton';
import { frameKey, openPipChannel, PIP_READY_EVENT, toPipWindowSchema, type PipAction, type ToPipWindow } from '../pip-channel';
import { drawFrame, FrameBook } from './frame-book';
import { hideWindow, placeAndShow } from './window-placement';

export const FRESHNESS_CHECK_MS = 500;

function FrameCanvas({ frameKey: key, register }: { frameKey: string; register(key: string, canvas: HTMLCanvasElement | null): void }) {
  const ref = useCallback((canvas: HTMLCanvasElement | null) => register(key, canvas), [key, register]);
  return <canvas ref={ref} data-testid="call-pip-frame" data-frame-key={key} className="absolute inset-0 size-full" />;
}

export function PipWindowApp() {
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  const bookRef = useRef<FrameBook>(null as unknown as FrameBook);
  bookRef.current ??= new FrameBook();
  const channel = useRef<BroadcastChannel | null>(null);
  const canvases = useRef(new Map<string, HTMLCanvasElement>());
  const closing = useRef(false);

  const register = useCallback((key: string, canvas: HTMLCanvasElement | null) => {
    if (!canvas) return void canvases.current.delete(key);
    canvases.current.set(key, canvas);
    const frame = bookRef.current.frame(key);
    if (frame) drawFrame(canvas, frame);
  }, []);

  useEffect(() => {
    const frames = bookRef.current;
    const bridge = hostBridge();
    const opened = openPipChannel();
    channel.current = opened;
    let shown = false;
    const showState = (present: boolean) => {
      if (!bridge || present === shown) return;
      shown = present;
      if (present) void placeAndShow(bridge);
      else hideWindow(bridge);
    };
    const onMessage = (event: MessageEvent) => {
      const parsed = toPipWindowSchema.safeParse(event.data);
      if (!parsed.success) return;
      const message: ToPipWindow = parsed.data;
      if (message.kind === 'state') {
        document.documentElement.classList.toggle('dark', message.theme === 'dark');
        frames.applyState(message);
        showState(true);
        redraw();
      } else if (message.kind === 'frame') {
        const sequence = frames.accept(message);
        if (sequence === null) return;
        createImageBitmap(message.blob).then(
          (bitmap) => {
            const wasLive = frames.live;
            if (!frames.keep(message, sequence, bitmap, performance.now(), closing.current)) return;
            const key = frameKey(message.identity, message.source);
            const canvas = canvases.current.get(key);
            const held = frames.frame(key);
            if (canvas && held) drawFrame(canvas, held);
            if (!wasLive.has(key)) redraw();
          },
          () => undefined,
        );
      } else if (frames.end(message.liveRoomId)) {
        showState(false);
        redraw();
      }
    };
    opened?.addEventListener('message', onMessage);
    void bridge?.emit(PIP_READY_EVENT, null).catch(() => undefined);
    const sweep = setInterval(() => {
      if (frames.sweep(performance.now())) redraw();
    }, FRESHNESS_CHECK_MS);
    const onPageHide = () => {
      closing.current = true;
      if (bridge) hideWindow(bridge);
    };
    window.addEventListener('pagehide', onPageHide);
    return () => {
      clearInterval(sweep);
      window.removeEventListener('pagehide', onPageHide);
      opened?.removeEventListener('message', onMessage);
      opened?.close();
      channel.current = null;
      frames.dispose();
    };
  }, []);

  const state = bookRef.current.state;
  if (!state) return null;
  const live = bookRef.current.live;
  const post = (action: PipAction['action'], emoji?: Emote) =>
    channel.current?.postMessage({ kind: 'action', liveRoomId: state.liveRoomId, action, ...(emoji ? { emoji } : {}) });
  const canvasFor = (key: string) => (live.has(key) ? <FrameCanvas frameKey={key} register={register} /> : undefined);
  const focusKey = state.focus && state.focus.kind !== 'avatar' ? frameKey(state.focus.identity, state.focus.kind === 'screen' ? 'screen' : 'camera') : null;
  const startDragging = (event: PointerEvent<HTMLElement>) => {
    if (event.button !== 0 || (event.target as HTMLElement).closest('button')) return;
    void hostBridge()?.invoke('plugin:window|start_dragging').catch(() => undefined);
  };

  return (
    <CallMiniView
      chrome="relay"
      title={state.title}
      status={state.status}
      focus={state.focus}
      focusName={state.focusName}
      speaking={state.speaking}
      videoMuted={focusKey === null}
      overflow={state.overflow}
      presenting={state.presenting}
      media={focusKey ? canvasFor(focusKey) : undefined}
      participants={state.participants.map((participant) => ({ ...participant, media: canvasFor(frameKey(participant.focus.identity, 'camera')) }))}
      emotes={state.emotes}
      onExpand={() => post('expand')}
      onHeaderPointerDown={startDragging}
      controls={
        <div data-testid="call-controls" className="flex items-center gap-2">
          <CallControlButton
            label={state.microphoneEnabled ? callMessages.muteMicrophone : callMessages.unmuteMicrophone}
            active={state.microphoneEnabled}
            tone="danger"
            onClick={() => post('toggle-microphone')}
          >
            {state.microphoneEnabled ? <IconMicrophone aria-hidden /> : <IconMicrophoneOff aria-hidden />}
          </CallControlButton>
          <CallControlButton label={state.cameraEnabled ? callMessages.cameraOff : callMessages.cameraOn} active={state.cameraEnabled} tone="danger" onClick={() => post('toggle-camera')}>
            {state.cameraEnabled ? <IconVideo aria-hidden /> : <IconVideoOff aria-hidden />}
          </CallControlButton>
          <span data-mini-control="hand" className="hidden @min-[19rem]:contents">
            <CallControlButton label={state.isHandRaised ? callMessages.lowerHand : callMessages.raiseHand} active={state.isHandRaised} onClick={() => post('toggle-hand')}>
              <IconHandStop aria-hidden />
            </CallControlButton>
          </span>
          <span data-mini-control="emote" className="hidden @min-[21.5rem]:contents">
            <EmotePicker onSelect={(emoji) => post('emote', emoji)} />
          </span>
          <span aria-hidden className="mx-1 h-6 w-px bg-[var(--call-stage-hairline)]" />
          <CallControlButton label={callMessages.leaveCall} active={false} tone="danger" onClick={() => post('leave')}>
            <IconPhoneOff aria-hidden />
          </CallControlButton>
        </div>
      }
    />
  );
}
