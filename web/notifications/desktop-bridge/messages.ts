// What the main window shows while it carries out a toast's action.
export const desktopBridgeMessages = {
  callConflictQuestion: 'برای ادامه باید تماس فعلی را ترک کنید. ادامه می‌دهید؟',
  callConflictTitle: 'تماس در جریان است',
  continue: 'ادامه',
  cancel: 'انصراف',
  replyPrompt: 'پاسخ خود را بنویسید',
  replyField: 'متن پاسخ',
  send: 'ارسال',
} as const;
