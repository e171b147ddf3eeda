// What the pop-out window keeps of the relayed frames: only the keys it shows, only the newest
// frame of each, and only while frames keep coming.
import { frameKey, type PipFrame, type PipState } from '../pip-channel';

export const FRAME_FRESH_MS = 2000;
export const WINDOW_CAPTURED_PARTICIPANTS = 3;

export interface HeldFrame {
  bitmap: ImageBitmap;
  fit: 'cover' | 'contain';
  mirrored: boolean;
}

export function wantedFrameKeys(state: PipState): Set<string> {
  const keys = new Set<string>();
  const { focus } = state;
  if (focus && focus.kind !== 'avatar') keys.add(frameKey(focus.identity, focus.kind === 'screen' ? 'screen' : 'camera'));
  for (const participant of state.participants.slice(0, WINDOW_CAPTURED_PARTICIPANTS)) {
    if (participant.focus.kind === 'camera' && !participant.videoMuted) keys.add(frameKey(participant.focus.identity, 'camera'));
  }
  return keys;
}

export class FrameBook {
  room: string | null = null;
  state: PipState | null = null;
  #lastRoom: string | null = null;
  #wanted = new Set<string>();
  readonly #frames = new Map<string, HeldFrame>();
  readonly #times = new Map<string, number>();
  readonly #sequence = new Map<string, number>();
  #live = new Set<string>();

  get live(): ReadonlySet<string> {
    return this.#live;
  }

  frame(key: string): HeldFrame | undefined {
    return this.#frames.get(key);
  }

  applyState(state: PipState): void {
    if (this.#lastRoom !== null && state.liveRoomId !== this.#lastRoom) this.#dropAll();
    this.#lastRoom = state.liveRoomId;
    this.room = state.liveRoomId;
    this.#wanted = wantedFrameKeys(state);
    for (const key of [...this.#frames.keys()]) if (!this.#wanted.has(key)) this.#drop(key);
    for (const key of [...this.#times.keys()]) if (!this.#wanted.has(key)) this.#times.delete(key);
    this.#live = new Set([...this.#live].filter((key) => this.#wanted.has(key)));
    this.state = state;
  }

  // The sequence number the decoded frame must still hold to be kept, or null to ignore it.
  accept(frame: PipFrame): number | null {
    const key = frameKey(frame.identity, frame.source);
    if (frame.liveRoomId !== this.room || !this.#wanted.has(key)) return null;
    const next = (this.#sequence.get(key) ?? 0) + 1;
    this.#sequence.set(key, next);
    return next;
  }

  // Keeps a decoded frame unless a newer one overtook it or its key is no longer wanted; the
  // bitmap of a frame that is not kept is released here.
  keep(frame: PipFrame, sequence: number, bitmap: ImageBitmap, now: number, closing = false): boolean {
    const key = frameKey(frame.identity, frame.source);
    if (closing || this.#sequence.get(key) !== sequence || !this.#wanted.has(key) || frame.liveRoomId !== this.room) {
      bitmap.close();
      return false;
    }
    this.#frames.get(key)?.bitmap.close();
    this.#frames.set(key, { bitmap, fit: frame.fit, mirrored: frame.mirrored });
    this.#times.set(key, now);
    this.#live = new Set(this.#live).add(key);
    return true;
  }

  // Answers whether the call shown has ended.
  end(liveRoomId: string): boolean {
    if (liveRoomId !== this.room) return false;
    this.room = null;
    this.#dropAll();
    const ended = this.state?.liveRoomId === liveRoomId;
    if (ended) this.state = null;
    return ended;
  }

  // Answers whether the live keys changed.
  sweep(now: number): boolean {
    const fresh = new Set([...this.#times].filter(([, at]) => now - at < FRAME_FRESH_MS).map(([key]) => key));
    const changed = fresh.size !== this.#live.size || [...fresh].some((key) => !this.#live.has(key));
    if (changed) this.#live = fresh;
    return changed;
  }

  dispose(): void {
    this.#dropAll();
  }

  #drop(key: string): void {
    this.#frames.get(key)?.bitmap.close();
    this.#frames.delete(key);
  }

  #dropAll(): void {
    for (const key of [...this.#frames.keys()]) this.#drop(key);
    this.#times.clear();
    this.#live = new Set();
  }
}

export function drawFrame(canvas: HTMLCanvasElement, frame: HeldFrame, pixelRatio = typeof devicePixelRatio === 'number' ? devicePixelRatio : 1): void {
  const width = Math.round(canvas.clientWidth * pixelRatio);
  const height = Math.round(canvas.clientHeight * pixelRatio);
  if (width === 0 || height === 0) return;
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) return;
  const { bitmap } = frame;
  const ratios = [width / bitmap.width, height / bitmap.height];
  const scale = frame.fit === 'cover' ? Math.max(...ratios) : Math.min(...ratios);
  const [drawnWidth, drawnHeight] = [bitmap.width * scale, bitmap.height * scale];
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, width, height);
  context.translate(width / 2, height / 2);
  if (frame.mirrored) context.scale(-1, 1);
  context.drawImage(bitmap, -drawnWidth / 2, -drawnHeight / 2, drawnWidth, drawnHeight);
}
