// Re-encodes a picture off the page's thread. Bundled with the application, never fetched.
import { fitWithin, IMAGE_QUALITY, type EncodeAnswer } from './image-size';

const scope = globalThis as unknown as {
  addEventListener(type: 'message', listener: (event: MessageEvent<Blob>) => void): void;
  postMessage(answer: EncodeAnswer): void;
};

async function encode(file: Blob): Promise<EncodeAnswer> {
  const bitmap = await createImageBitmap(file);
  const size = fitWithin(bitmap.width, bitmap.height);
  const canvas = new OffscreenCanvas(size.width, size.height);
  const context = canvas.getContext('2d');
  if (!context) throw new Error('no 2d context');
  context.drawImage(bitmap, 0, 0, size.width, size.height);
  bitmap.close();
  return { blob: await canvas.convertToBlob({ type: 'image/webp', quality: IMAGE_QUALITY }), ...size };
}

scope.addEventListener('message', (event) => {
  encode(event.data).then(
    (answer) => scope.postMessage(answer),
    (error: unknown) => scope.postMessage({ blob: null, width: 0, height: 0, error: String(error) }),
  );
});
