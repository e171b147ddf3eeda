// A board's small picture: exported at 0.15 scale, resized to at most 256 px wide when the
// browser is idle, encoded as WebP (PNG where WebP gives nothing), and named by its SHA-1.
import { exportToBlob } from '@excalidraw/excalidraw';
import type { ExcalidrawElement } from '@excalidraw/excalidraw/element/types';
import type { AppState, BinaryFiles } from '@excalidraw/excalidraw/types';

const THUMBNAIL_WIDTH = 256;

function whenIdle(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(() => resolve(), { timeout: 150 });
    else resolve();
  });
}

function encode(canvas: HTMLCanvasElement, type: string, quality?: number): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob((blob) => resolve(blob && blob.type === type && blob.size > 0 ? blob : null), type, quality));
}

async function sha1Hex(bytes: ArrayBuffer): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-1', bytes);
  return [...new Uint8Array(digest)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

const toDataUrl = (blob: Blob) =>
  new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('The thumbnail could not be read.'));
    reader.readAsDataURL(blob);
  });

export async function makeThumbnail(elements: readonly ExcalidrawElement[], appState: AppState, files: BinaryFiles, dark: boolean): Promise<{ dataUrl: string; hash: string }> {
  const exported = await exportToBlob({
    elements,
    appState: { ...appState, exportBackground: true, exportWithDarkMode: dark, exportEmbedScene: false },
    files,
    mimeType: 'image/png',
    getDimensions: (width: number, height: number) => ({ width: width * 0.15, height: height * 0.15, scale: 0.15 }),
  });
  await whenIdle();
  const source = await createImageBitmap(exported);
  const width = Math.min(THUMBNAIL_WIDTH, source.width);
  const height = Math.max(1, Math.round((source.height * width) / source.width));
  const from = document.createElement('canvas');
  from.width = source.width;
  from.height = source.height;
  from.getContext('2d')?.drawImage(source, 0, 0);
  const target = document.createElement('canvas');
  target.width = width;
  target.height = height;
  const { default: pica } = await import('pica');
  await pica().resize(from, target);
  const blob = (await encode(target, 'image/webp', 0.82)) ?? (await encode(target, 'image/png'));
  if (!blob) throw new Error('The thumbnail could not be encoded.');
  return { dataUrl: await toDataUrl(blob), hash: await sha1Hex(await blob.arrayBuffer()) };
}
