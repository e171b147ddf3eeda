// What the person reads from the chat's players and the now-playing bar.
const Z = '\u200c';

export const audioMessages = {
  play: 'پخش',
  pause: 'توقف',
  retry: 'تلاش مجدد',
  seek: 'جایگاه پخش',
  back15: '15 ثانیه به عقب',
  forward15: '15 ثانیه به جلو',
  playbackFailed: 'پخش نشد',
  goToMessage: 'رفتن به پیام',
  close: `بستن پخش${Z}کننده`,
  cancelUpload: 'لغو ارسال',
  nowPlaying: 'در حال پخش',
  speed: (speed: number) => `سرعت پخش ${speed} برابر`,
} as const;
