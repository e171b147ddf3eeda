// File names the composer gives to what it makes.
export function webpName(name: string): string {
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.webp`;
}

export function voiceFileName(mimeType: string, now = Date.now()): string {
  const type = mimeType.toLowerCase();
  const extension = type.includes('ogg') ? 'ogg' : type.includes('mp4') ? 'm4a' : 'webm';
  return `voice-${now}.${extension}`;
}

export const VOICE_MIME_TYPES = ['audio/webm;codecs=opus', 'audio/ogg;codecs=opus', 'audio/mp4'] as const;

export function pickRecordingType(isSupported: (type: string) => boolean): string | undefined {
  return VOICE_MIME_TYPES.find((type) => isSupported(type));
}
