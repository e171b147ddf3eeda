import { describe, expect, it } from 'vitest';
import {
  CHAT_ATTACHMENT_LIMITS,
  chatAttachmentClass,
  chatAttachmentLimit,
  isMailAttachmentMediaType,
  MAIL_ATTACHMENT_MAX_BYTES,
  MAIL_ATTACHMENT_MEDIA_TYPES,
} from './attachments';

describe('attachment policies', () => {
  it.each([
    ['IMAGE/PNG; charset=binary', true, 'image'],
    ['image/svg+xml', false, 'image'],
    ['application/vnd.rar', false, 'document'],
    ['application/pdf', true, 'pdf'],
    [' Video/MP4 ', true, 'video'],
    ['audio/flac', false, 'audio'],
    ['', false, 'document'],
    [undefined, false, 'document'],
  ])('%j: mail %s, chat class %s', (type, mail, chatClass) => {
    expect(isMailAttachmentMediaType(type)).toBe(mail);
    expect(chatAttachmentClass(type)).toBe(chatClass);
  });

  it('counts the mail limit in powers of 1024 and the chat classes in powers of 1000', () => {
    expect(MAIL_ATTACHMENT_MEDIA_TYPES).toHaveLength(24);
    expect(MAIL_ATTACHMENT_MAX_BYTES).toBe(10_485_760);
    expect(MAIL_ATTACHMENT_MAX_BYTES - CHAT_ATTACHMENT_LIMITS.image).toBe(485_760);
    const video = chatAttachmentLimit('video/webm');
    expect(200_000_000 <= video).toBe(true);
    expect(200_000_001 <= video).toBe(false);
    expect(chatAttachmentLimit('text/plain')).toBe(20_000_000);
  });
});
