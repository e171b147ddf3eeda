// What another person's camera shows in a stand-in room that cannot receive media (the desktop
// client's engine here has no peer-to-peer media): a canvas of one colour per person, so that a
// test can tell whose picture reached a view.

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

export function remoteCameraTrack(identity: string): { track: MediaStreamTrack; stop(): void } {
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
    track: stream.getVideoTracks()[0]!,
    stop() {
      clearInterval(timer);
      stream.getTracks().forEach((track) => track.stop());
    },
  };
}
