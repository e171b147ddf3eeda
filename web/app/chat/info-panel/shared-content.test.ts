import { describe, expect, it } from 'vitest';
import type { ChatAttachment, ChatMessage } from '../../contracts/chat';
import { attachmentPicture, collectConversationSharedContent, withoutSignedVersion } from './shared-content';

let sequence = 0;
function message(content: string, attachments: Partial<ChatAttachment>[] = [], createdAt = '2026-03-01T10:00:00.000Z'): ChatMessage {
  sequence += 1;
  return {
    id: `m${sequence}`,
    conversationId: '00000000-0000-4000-8000-000000000001',
    parentId: null,
    replyToId: null,
    replyTo: null,
    forwardedFrom: null,
    senderId: '00000000-0000-4000-8000-000000000002',
    sender: null,
    content,
    kind: 'user',
    systemPayload: null,
    attachments: attachments.map((attachment, index) => ({ id: `a${sequence}-${index}`, category: 'file', fileName: 'f.bin', ...attachment })),
    reactions: [],
    replyCount: 0,
    isPinned: false,
    pinnedAt: null,
    pinnedBy: null,
    createdAt,
    updatedAt: createdAt,
  };
}

describe('links of a message', () => {
  it.each([
    ['a link followed by ")," loses them', '<p>(see https://example.org/a/b), then</p>', ['https://example.org/a/b']],
    ['Persian punctuation at the end is dropped', '<p>اینجا https://example.org/x؟</p>', ['https://example.org/x']],
    ['long runs of punctuation inside and at the end', `<p>https://example.org/${'.'.repeat(60_000)}b${'.'.repeat(60_000)}</p>`, [`https://example.org/${'.'.repeat(60_000)}b`]],
    ['an address named twice in one message is listed once', '<p>https://a.test/x and https://a.test/x</p>', ['https://a.test/x']],
    ['an anchor and its own text count as one', '<p><a href="https://a.test/y">https://a.test/y</a></p>', ['https://a.test/y']],
    ['an anchor with other text is listed', '<p><a href="http://b.test/">here</a></p>', ['http://b.test/']],
    ['a non-web anchor is ignored', '<p><a href="mailto:x@y.test">mail</a> <a href="javascript:alert(1)">x</a></p>', []],
    ['the scheme is matched case-insensitively', '<p>HTTPS://C.test/Z</p>', ['HTTPS://C.test/Z']],
    ['an address that cannot be parsed is skipped', '<p>https://[bad</p>', []],
    ['quotes and angle brackets end an address', "<p>'https://q.test/a'</p>", ['https://q.test/a']],
  ])('%s', (_case, html, urls) => {
    expect(collectConversationSharedContent([message(html)]).links.map((link) => link.url)).toEqual(urls);
  });

  it('names the host without "www." and labels the link by the rest of the text, else by the address', () => {
    const [labelled] = collectConversationSharedContent([message('<p>گزارش هفته https://www.example.org/r</p>')]).links;
    expect(labelled).toMatchObject({ host: 'example.org', label: 'گزارش هفته' });
    const [bare] = collectConversationSharedContent([message('<p>https://example.org/r</p>')]).links;
    expect(bare?.label).toBe('https://example.org/r');
  });

  it('lists the same address again when another message shares it', () => {
    expect(collectConversationSharedContent([message('https://a.test/'), message('https://a.test/')]).links).toHaveLength(2);
  });
});

describe('attachments of the conversation', () => {
  it('sorts each kind into its list: GIFs by type or name, voice notes apart, audio among files', () => {
    const content = collectConversationSharedContent([
      message('', [
        { category: 'image', fileName: 'photo.jpg', mimeType: 'image/jpeg' },
        { category: 'image', fileName: 'funny.GIF' },
        { category: 'image', fileName: 'loop', mimeType: 'image/gif' },
        { category: 'video', fileName: 'clip.mp4' },
        { category: 'voice', fileName: 'voice.webm' },
        { category: 'audio', fileName: 'song.mp3' },
        { category: 'file', fileName: 'report.pdf' },
      ]),
    ]);
    const names = (list: { attachment: ChatAttachment }[]) => list.map((entry) => entry.attachment.fileName);
    expect(names(content.visual)).toEqual(['photo.jpg', 'clip.mp4']);
    expect(names(content.gifs)).toEqual(['funny.GIF', 'loop']);
    expect(names(content.voice)).toEqual(['voice.webm']);
    expect(names(content.files)).toEqual(['song.mp3', 'report.pdf']);
  });

  it('lists newest first', () => {
    const content = collectConversationSharedContent([
      message('https://old.test/', [{ fileName: 'old.pdf' }], '2026-01-01T00:00:00.000Z'),
      message('https://new.test/', [{ fileName: 'new.pdf' }], '2026-02-01T00:00:00.000Z'),
    ]);
    expect(content.files.map((entry) => entry.attachment.fileName)).toEqual(['new.pdf', 'old.pdf']);
    expect(content.links.map((entry) => entry.host)).toEqual(['new.test', 'old.test']);
  });
});

describe('signed addresses', () => {
  it.each([
    ['a signed address loses its trailing version', 'https://s.test/f?X-Amz-Signature=abc&v=123', 'https://s.test/f?X-Amz-Signature=abc'],
    ['a version that is not all digits stays', 'https://s.test/f?X-Amz-Signature=abc&v=12a', 'https://s.test/f?X-Amz-Signature=abc&v=12a'],
    ['an unsigned address keeps its version', 'https://s.test/f?v=123', 'https://s.test/f?v=123'],
  ])('%s', (_case, address, expected) => {
    expect(withoutSignedVersion(address)).toBe(expected);
  });

  it('applies to thumbnails and to links', () => {
    expect(attachmentPicture({ id: 'a', category: 'image', fileName: 'p.png', thumbnailUrl: 'https://s.test/t?X-Amz-Signature=z&v=9' })).toBe('https://s.test/t?X-Amz-Signature=z');
    const [link] = collectConversationSharedContent([message('<p>https://s.test/d?X-Amz-Signature=q&v=77</p>')]).links;
    expect(link?.url).toBe('https://s.test/d?X-Amz-Signature=q');
  });
});
