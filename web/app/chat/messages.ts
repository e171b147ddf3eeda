// What the person reads from the chat data layer and the chat socket.
export const chatMessages = {
  pinned: 'پیام پین شد',
  unpinned: 'پین برداشته شد',
  pinAdminOnly: 'فقط مدیر گفتگو می\u200cتواند پیام را پین کند',
  deliveryFailed: 'ارسال ناموفق بود — دوباره تلاش کنید',
  mutedByManager: 'یکی از مدیران مکالمه میکروفون شما را بی\u200cصدا کرد',
  offline: 'آفلاین',
  connecting: 'در حال اتصال…',
} as const;
