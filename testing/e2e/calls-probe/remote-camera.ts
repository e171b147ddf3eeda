// What another person's camera shows in the stand-in room, where no media service forwards
// video: a canvas of one colour per person, so that a test can tell whose picture reached a view.
import type { CallTrack } from '../../../web/app/calls/room/call-room.ts';

const SIZE = { width: 320, height: 240 };
const FRAMES_PER_SECOND = 10;

// A strong colour from the identity, far enough from grey for a test to read it back.
export function standInCameraColour(identity: string): [number, number, number] {
  let hash = 0;
  for (const char of identity) hash = (hash * 31 + char.charCodeAt(0)) >>> 0;
  const channels: [number, number, number] = [40, 40, 40];
  channels[hash % 3] = 220;
  return channels;
}

export function remoteCameraTrack(identity: string): { track: CallTrack; stop(): void } {
  const canvas = document.createElement('canvas');
  Object.assign(canvas, SIZE);
  const context = canvas.getContext('2d')!;
  const [red, green, blue] = standInCameraColour(identity);
  // A captured canvas yields a frame only after it was drawn on.
  const paint = () => {
    context.fillStyle = `rgb(${red}, ${green}, ${blue})`;
    context.fillRect(0, 0, SIZE.width, SIZE.height);
  };
  paint();
  const timer = setInterval(paint, 1000 / FRAMES_PER_SECOND);
  const stream = canvas.captureStream(FRAMES_PER_SECOND);
  return {
    track: {
      id: `remote-camera-${identity}`,
      source: 'camera',
      muted: false,
      attachable: true,
      attach: (element) => void (element.srcObject = stream),
      detach: (element) => void (element.srcObject = null),
    },
    stop() {
      clearInterval(timer);
      stream.getTracks().forEach((track) => track.stop());
    },
  };
}
