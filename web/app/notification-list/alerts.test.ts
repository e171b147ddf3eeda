// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { alertExcerpt, alertKindLabel, alertTitle, unreadBadgeText } from './alerts';

describe('how an alert reads', () => {
  it.each([
    ['mail.reminder.due', 'Reminder', 'یادآور'],
    ['chat.group.invited', 'Conversation invitation', 'دعوت به گفتگو'],
    ['chat.call.missed', 'Missed call', 'تماس ازدست\u200cرفته'],
    ['mail.reminder.due', 'Missed call', 'Missed call'],
    ['mail.reply.received', 'Reminder', 'Reminder'],
  ])('%s titled %s shows %s', (kind, title, shown) => {
    expect(alertTitle({ kind, title })).toBe(shown);
  });

  it.each([
    ['chat.call.missed', 'تماس ازدست\u200cرفته'],
    ['calendar.event.shared', 'تاریخ به اشتراک گذاشته\u200cشده'],
    ['chat.message.received', 'پیام جدید'],
    ['something.new', 'پیام جدید'],
  ])('kind %s is labelled %s', (kind, label) => {
    expect(alertKindLabel(kind)).toBe(label);
  });

  it.each([
    ['calendar.event.shared', '1403-01-15', '۱۵ فروردین ۱۴۰۳'],
    ['calendar.event.shared', '1403-13-40', '1403-13-40'],
    ['mail.reply.received', '1403-01-15', '1403-01-15'],
  ])('%s excerpt %s shows %s', (kind, excerpt, shown) => {
    expect(alertExcerpt({ kind, excerpt })).toBe(shown);
  });

  it.each([
    [1, '۱'],
    [99, '۹۹'],
    [100, '۹۹+'],
    [150, '۹۹+'],
  ])('badge of %i reads %s', (count, text) => {
    expect(unreadBadgeText(count)).toBe(text);
  });
});
