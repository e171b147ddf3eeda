// A BlurHash painted at 32 x 32 pixels and stretched over its tile.
import { decode } from 'blurhash';
import { useEffect, useRef } from 'react';

const SIZE = 32;

export function BlurhashCanvas({ hash, width = SIZE, height = SIZE }: { hash: string; width?: number; height?: number }) {
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const context = ref.current?.getContext('2d');
    if (!context) return;
    try {
      const image = context.createImageData(width, height);
      image.data.set(decode(hash, width, height));
      context.putImageData(image, 0, 0);
    } catch {
      // A malformed hash leaves the tile blank.
    }
  }, [hash, width, height]);
  return <canvas ref={ref} width={width} height={height} aria-hidden="true" data-slot="blurhash" className="absolute inset-0 size-full" />;
}
