// The cropped avatar: the chosen area of the decoded file drawn into 512 × 512 pixels, encoded as
// WebP and recompressed. The compression runs in the page: its worker would load the library
// from a public address, and nothing here is loaded from elsewhere.
import imageCompression from 'browser-image-compression';
import type { Area } from 'react-easy-crop';

export const AVATAR_SIDE = 512;
const QUALITY = 0.85;

function canvasBlob(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('the canvas gave no picture'))), 'image/webp', QUALITY);
  });
}

export async function cropAvatar(file: File, area: Area): Promise<File> {
  const bitmap = await createImageBitmap(file);
  const canvas = document.createElement('canvas');
  canvas.width = AVATAR_SIDE;
  canvas.height = AVATAR_SIDE;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no 2d canvas');
  context.drawImage(bitmap, area.x, area.y, area.width, area.height, 0, 0, AVATAR_SIDE, AVATAR_SIDE);
  bitmap.close();
  const encoded = new File([await canvasBlob(canvas)], 'avatar.webp', { type: 'image/webp' });
  const compressed = await imageCompression(encoded, {
    maxSizeMB: 2,
    maxWidthOrHeight: AVATAR_SIDE,
    initialQuality: QUALITY,
    fileType: 'image/webp',
    useWebWorker: false,
  });
  return new File([compressed], 'avatar.webp', { type: 'image/webp' });
}
