// The 64-byte level outline of a voice note, read from its decoded samples.
export const WAVEFORM_SAMPLES = 64;

export function waveformBytes(samples: Float32Array, count = WAVEFORM_SAMPLES): Uint8Array {
  const bytes = new Uint8Array(count);
  const bucket = Math.max(1, Math.floor(samples.length / count));
  for (let index = 0; index < count; index += 1) {
    let peak = 0;
    for (let at = index * bucket; at < Math.min(samples.length, (index + 1) * bucket); at += 1) peak = Math.max(peak, Math.abs(samples[at] ?? 0));
    bytes[index] = Math.round(Math.min(1, peak) * 255);
  }
  return bytes;
}

export function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

// A recording that cannot be decoded keeps an empty outline and the recorder's own clock.
export async function extractWaveformFromBlob(
  recording: Blob,
  count = WAVEFORM_SAMPLES,
  elapsedSeconds = 0,
): Promise<{ waveform: string; durationMs: number }> {
  try {
    const context = new OfflineAudioContext(1, 44_100, 44_100);
    const decoded = await context.decodeAudioData(await recording.arrayBuffer());
    return { waveform: toBase64(waveformBytes(decoded.getChannelData(0), count)), durationMs: Math.round(decoded.duration * 1000) };
  } catch {
    return { waveform: '', durationMs: elapsedSeconds * 1000 };
  }
}
