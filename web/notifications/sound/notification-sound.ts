// The short chime of a new notification: one audio element, made on first use; a chime that is
// still starting or playing is not started again.
export const NEW_NOTIFICATION_SOUND = '/assets/new-notification.mp3';

export interface NotificationSound {
  play(): Promise<void>;
}

export function createNotificationSound(
  source: string = NEW_NOTIFICATION_SOUND,
  createAudio: ((source: string) => HTMLAudioElement) | null = typeof Audio === 'undefined' ? null : (src) => new Audio(src),
): NotificationSound {
  let audio: HTMLAudioElement | null = null;
  let starting = false;
  return {
    async play() {
      if (!createAudio || starting) return;
      if (audio && !audio.paused && !audio.ended) return;
      audio ??= createAudio(source);
      const element = audio;
      starting = true;
      try {
        element.currentTime = 0;
        await element.play();
      } catch {
        // Blocked or broken playback: a fresh element is made next time.
        if (audio === element) audio = null;
      } finally {
        starting = false;
      }
    },
  };
}
