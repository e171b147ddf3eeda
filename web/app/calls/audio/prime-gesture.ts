// Played inside the click that leads to a join, so that the browser allows the call's sounds later.
// Every failure is ignored: a missing unlock only means a later sound may be refused.
const SILENT_WAV =
  'data:audio/wav;base64,UklGRiYAAABXQVZFZm10IBAAAAABAAEARKwAAIhYAQACABAAZGF0YQIAAAAAAA==';

let context: AudioContext | null = null;
let element: HTMLAudioElement | null = null;

function unlockAudioContext(): void {
  const Context = window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Context) return;
  context ??= new Context();
  void context.resume().catch(() => undefined);
  const source = context.createBufferSource();
  source.buffer = context.createBuffer(1, 1, 22_050);
  source.connect(context.destination);
  source.start(0);
}

function unlockMediaElement(): void {
  if (!element) {
    element = new Audio();
    element.src = SILENT_WAV;
    element.addEventListener('playing', () => element?.pause());
  }
  void element.play()?.catch(() => undefined);
}

export function primeCallJoinGesture(): void {
  try {
    unlockAudioContext();
  } catch {
    // ignored
  }
  try {
    unlockMediaElement();
  } catch {
    // ignored
  }
}
