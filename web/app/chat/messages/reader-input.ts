// The reader taking over a list: a press, the wheel, a touch drag or a key inside it.
const READER_INPUT = ['pointerdown', 'wheel', 'touchmove', 'keydown'] as const;

export function onReaderInput(scroller: HTMLElement, listener: () => void): () => void {
  for (const name of READER_INPUT) scroller.addEventListener(name, listener, { passive: true });
  return () => {
    for (const name of READER_INPUT) scroller.removeEventListener(name, listener);
  };
}
