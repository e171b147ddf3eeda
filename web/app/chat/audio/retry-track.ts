// A failed track starts again where it stopped, from a fresh address when the service gives one.
import type { Track } from './now-playing';

export async function refreshedTrack(track: Track, position: number, fetchAddress: (attachmentId: string) => Promise<string | null | undefined>): Promise<Track> {
  let src = track.src;
  try {
    src = (await fetchAddress(track.id)) || track.src;
  } catch {
    // The stored address is tried again.
  }
  return { ...track, src, startAt: Math.max(0, position) };
}
