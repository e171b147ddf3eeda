// The size rule of re-encoded pictures.
export const MAX_IMAGE_SIDE = 2560;
export const IMAGE_QUALITY = 0.85;

export interface EncodeAnswer {
  blob: Blob | null;
  width: number;
  height: number;
  error?: string;
}

export function fitWithin(width: number, height: number, limit = MAX_IMAGE_SIDE): { width: number; height: number } {
  const scale = Math.min(1, limit / Math.max(width, height, 1));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}
