// The chime of a newly raised hand plays in one tab only: the one that takes the chime lock at
// once holds it until playback has started or failed.
export const HAND_CHIME_LOCK = 'qiro-hand-chime-leader';
export const HAND_CHIME_ADDRESS = '/assets/hand-raise-chime.mp3';

const playOnce = async () => {
  await new Audio(HAND_CHIME_ADDRESS).play();
};

export function playHandChime(locks: Pick<LockManager, 'request'> | undefined = typeof navigator !== 'undefined' ? navigator.locks : undefined, play = playOnce): void {
  if (!locks) {
    void play().catch(() => undefined);
    return;
  }
  void locks
    .request(HAND_CHIME_LOCK, { ifAvailable: true }, (lock) => (lock ? play().catch(() => undefined) : undefined))
    .catch(() => undefined);
}
