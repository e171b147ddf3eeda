// Still frames of one video track for the pop-out window: at most one per interval, the longer
// side at most 480 px, encoded as WebP, never two encodings at once.
import type { MiniMediaTrack } from '../mini/use-call-mini-view-model';

export const FRAME_LONGEST_SIDE_PX = 480;
export const FRAME_QUALITY = 0.6;
export const FRAME_INTERVAL_PER_TRACK_MS = 100;

export function captureSize(width: number, height: number): { width: number; height: number } {
  const factor = Math.min(1, FRAME_LONGEST_SIDE_PX / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * factor)), height: Math.max(1, Math.round(height * factor)) };
}

export const canCaptureFrames = () => typeof OffscreenCanvas !== 'undefined';

type FrameVideo = HTMLVideoElement & {
  requestVideoFrameCallback?: (callback: () => void) => number;
  cancelVideoFrameCallback?: (handle: number) => void;
};

export class TrackCapture {
  readonly #track: MiniMediaTrack;
  readonly #intervalMs: number;
  readonly #post: (blob: Blob) => void;
  readonly #now: () => number;
  readonly #video: FrameVideo;
  #canvas: OffscreenCanvas | null = null;
  #last = Number.NEGATIVE_INFINITY;
  #encoding = false;
  #wanted = true;
  #frameHandle: number | null = null;
  #timer: ReturnType<typeof setInterval> | null = null;

  constructor(track: MiniMediaTrack, intervalMs: number, post: (blob: Blob) => void, now: () => number = () => performance.now()) {
    this.#track = track;
    this.#intervalMs = intervalMs;
    this.#post = post;
    this.#now = now;
    const video = document.createElement('video') as FrameVideo;
    video.muted = true;
    video.autoplay = true;
    video.playsInline = true;
    this.#video = video;
    track.track.attach(video);
    void video.play?.()?.catch(() => undefined);
    // The timer runs beside the frame callback: the desktop's engine has the callback but never
    // calls it for a video that is not on screen.
    if (typeof video.requestVideoFrameCallback === 'function') this.#nextFrame();
    this.#timer = setInterval(() => this.attempt(), intervalMs);
  }

  #nextFrame(): void {
    if (!this.#wanted) return;
    this.#frameHandle = this.#video.requestVideoFrameCallback!(() => {
      this.attempt();
      this.#nextFrame();
    });
  }

  attempt(): void {
    if (!this.#wanted || this.#encoding) return;
    const now = this.#now();
    if (now - this.#last < this.#intervalMs) return;
    const { videoWidth, videoHeight } = this.#video;
    if (!videoWidth || !videoHeight) return;
    this.#last = now;
    try {
      const size = captureSize(videoWidth, videoHeight);
      this.#canvas ??= new OffscreenCanvas(size.width, size.height);
      if (this.#canvas.width !== size.width || this.#canvas.height !== size.height) Object.assign(this.#canvas, size);
      const context = this.#canvas.getContext('2d');
      if (!context) throw new Error('no 2d context');
      context.drawImage(this.#video, 0, 0, size.width, size.height);
      this.#encoding = true;
      this.#canvas.convertToBlob({ type: 'image/webp', quality: FRAME_QUALITY }).then(
        (blob) => {
          this.#encoding = false;
          if (this.#wanted) this.#post(blob);
        },
        () => this.stop(),
      );
    } catch {
      this.stop();
    }
  }

  stop(): void {
    if (!this.#wanted) return;
    this.#wanted = false;
    if (this.#frameHandle !== null) this.#video.cancelVideoFrameCallback?.(this.#frameHandle);
    if (this.#timer !== null) clearInterval(this.#timer);
    this.#track.track.detach(this.#video);
    this.#canvas = null;
  }
}
