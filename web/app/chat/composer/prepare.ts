// Turns a chosen file into what is uploaded: pictures re-encoded with a blurred placeholder,
// videos with a first-frame thumbnail, sound files with their tags.
import { encode as encodeBlurhash } from 'blurhash';
import { webpName } from './attachment-names';
import { fitWithin, IMAGE_QUALITY, type EncodeAnswer } from './image-size';

export type AttachmentCategory = 'image' | 'video' | 'audio' | 'voice' | 'file';
export type AttachIntent = 'auto' | 'photo' | 'video' | 'audio' | 'voice' | 'file';

export interface AttachmentMeta {
  category: AttachmentCategory;
  width?: number;
  height?: number;
  durationMs?: number;
  waveform?: string;
  blurhash?: string;
  originalSizeBytes?: number;
  compressed?: boolean;
  metadata?: { title?: string | null; artist?: string | null; album?: string | null; codec?: string | null };
  thumbnail?: Blob;
}

export interface Prepared {
  file: File;
  meta: AttachmentMeta;
}

const BLURHASH_SIDE = 32;

async function decodeImage(file: Blob): Promise<ImageBitmap | null> {
  try {
    return await createImageBitmap(file);
  } catch {
    return null;
  }
}

function blurhashOf(bitmap: ImageBitmap): string | undefined {
  const canvas = document.createElement('canvas');
  canvas.width = BLURHASH_SIDE;
  canvas.height = BLURHASH_SIDE;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) return undefined;
  context.drawImage(bitmap, 0, 0, BLURHASH_SIDE, BLURHASH_SIDE);
  return encodeBlurhash(context.getImageData(0, 0, BLURHASH_SIDE, BLURHASH_SIDE).data, BLURHASH_SIDE, BLURHASH_SIDE, 4, 3);
}

// Several graphic-control blocks mean several frames: re-encoding would keep only the first.
export function isAnimatedGif(bytes: Uint8Array): boolean {
  let frames = 0;
  for (let index = 0; index + 2 < bytes.length; index += 1) {
    if (bytes[index] === 0x21 && bytes[index + 1] === 0xf9 && bytes[index + 2] === 0x04 && ++frames > 1) return true;
  }
  return false;
}

function encodeInWorker(file: Blob): Promise<EncodeAnswer> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./image-encoder.worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (event: MessageEvent<EncodeAnswer>) => {
      worker.terminate();
      if (event.data.error || !event.data.blob) reject(new Error(event.data.error ?? 'encoding failed'));
      else resolve(event.data);
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(event.message || 'encoder worker failed'));
    };
    worker.postMessage(file);
  });
}

// Without workers that draw, the page's own canvas does the same work.
async function encodeOnPage(bitmap: ImageBitmap): Promise<EncodeAnswer> {
  const size = fitWithin(bitmap.width, bitmap.height);
  const canvas = document.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  canvas.getContext('2d')?.drawImage(bitmap, 0, 0, size.width, size.height);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/webp', IMAGE_QUALITY));
  return { blob, ...size };
}

export async function rawImageMetadata(file: File, category: AttachmentCategory = 'file'): Promise<AttachmentMeta> {
  const bitmap = await decodeImage(file);
  const meta: AttachmentMeta = { category, originalSizeBytes: file.size, compressed: false };
  if (bitmap) {
    meta.width = bitmap.width;
    meta.height = bitmap.height;
    bitmap.close();
  }
  return meta;
}

export async function compressImageForChat(file: File): Promise<Prepared> {
  const bitmap = await decodeImage(file);
  if (!bitmap) return { file, meta: { category: 'image', originalSizeBytes: file.size, compressed: false } };
  const blurhash = blurhashOf(bitmap);
  const original = { width: bitmap.width, height: bitmap.height };
  const keepAsIs = file.type === 'image/gif' && isAnimatedGif(new Uint8Array(await file.arrayBuffer()));
  let encoded: EncodeAnswer | null = null;
  if (!keepAsIs) {
    const canUseWorker = typeof Worker !== 'undefined' && typeof OffscreenCanvas !== 'undefined';
    encoded = await (canUseWorker ? encodeInWorker(file) : Promise.reject(new Error('no worker'))).catch(() => encodeOnPage(bitmap));
  }
  bitmap.close();
  // An engine that cannot write WebP hands back another type: then the original is sent.
  if (!encoded?.blob || encoded.blob.type !== 'image/webp') {
    return { file, meta: { category: 'image', ...original, ...(blurhash ? { blurhash } : {}), originalSizeBytes: file.size, compressed: false } };
  }
  const output = new File([encoded.blob], webpName(file.name), { type: 'image/webp', lastModified: Date.now() });
  return {
    file: output,
    meta: { category: 'image', width: encoded.width, height: encoded.height, ...(blurhash ? { blurhash } : {}), originalSizeBytes: file.size, compressed: true },
  };
}

function once(target: HTMLMediaElement, success: string): Promise<void> {
  return new Promise((resolve, reject) => {
    target.addEventListener(success, () => resolve(), { once: true });
    target.addEventListener('error', () => reject(new Error('video load failed')), { once: true });
  });
}

export async function extractVideoMetadata(file: File): Promise<AttachmentMeta> {
  const video = document.createElement('video');
  video.muted = true;
  video.preload = 'metadata';
  const address = URL.createObjectURL(file);
  try {
    const loaded = once(video, 'loadedmetadata');
    video.src = address;
    await loaded;
    const meta: AttachmentMeta = { category: 'video', originalSizeBytes: file.size, compressed: false };
    if (video.videoWidth) meta.width = video.videoWidth;
    if (video.videoHeight) meta.height = video.videoHeight;
    if (Number.isFinite(video.duration)) meta.durationMs = Math.round(video.duration * 1000);
    const seeked = once(video, 'seeked');
    video.currentTime = Math.min(0.1, (Number.isFinite(video.duration) ? video.duration : 0.2) - 0.01);
    await seeked;
    const canvas = document.createElement('canvas');
    canvas.width = video.videoWidth || 320;
    canvas.height = video.videoHeight || 240;
    canvas.getContext('2d')?.drawImage(video, 0, 0, canvas.width, canvas.height);
    meta.thumbnail = (await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.8))) ?? new Blob([], { type: 'image/jpeg' });
    return meta;
  } finally {
    URL.revokeObjectURL(address);
  }
}

export async function extractAudioMetadata(file: File): Promise<AttachmentMeta> {
  const meta: AttachmentMeta = { category: 'audio', originalSizeBytes: file.size, compressed: false };
  try {
    const { parseBlob } = await import('music-metadata');
    const tags = await parseBlob(file, { duration: true });
    if (tags.format.duration !== undefined && Number.isFinite(tags.format.duration)) meta.durationMs = Math.round(tags.format.duration * 1000);
    meta.metadata = { title: tags.common.title ?? null, artist: tags.common.artist ?? null, album: tags.common.album ?? null, codec: tags.format.codec ?? null };
  } catch {
    // Tags are a courtesy: the file goes without them.
  }
  return meta;
}

const isImage = (file: File) => file.type.startsWith('image/');

export async function prepare(file: File, intent: AttachIntent): Promise<Prepared> {
  const unchanged = (meta: AttachmentMeta): Prepared => ({ file, meta });
  if ((intent === 'auto' || intent === 'photo') && isImage(file)) return compressImageForChat(file);
  if (intent === 'video' || (intent === 'auto' && file.type.startsWith('video/'))) return unchanged(await extractVideoMetadata(file));
  if (intent === 'audio' || (intent === 'auto' && file.type.startsWith('audio/'))) return unchanged(await extractAudioMetadata(file));
  if (intent === 'voice') return unchanged({ category: 'voice', originalSizeBytes: file.size, compressed: false });
  if (intent === 'file' && isImage(file)) return unchanged(await rawImageMetadata(file, 'file'));
  return unchanged({ category: 'file', originalSizeBytes: file.size, compressed: false });
}
