import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { saveSessionTokens } from '../../session/session-store';
import { acceptChatFiles, ChatLimitError, isOverChatLimit } from './chat-limits';
import { pickRecordingType, voiceFileName, webpName } from './attachment-names';
import { stashChatComposeAttachment, takeChatComposeAttachment, HANDOFF_TTL_MS } from './compose-handoff';
import { draftKey, MAX_DRAFT_CHARS, readDraft, removeDraft, writeDraft } from './drafts';
import { EMOTICON_INPUT_RULE, EMOTICON_MAP } from './emoticons';
import { mayTakeFocus } from './focus-rules';
import { plainTextToMessageHtml } from './message-html';
import { isAnimatedGif } from './prepare';
import { byteProgressLabel, phaseLabel } from './upload-phase';
import { waveformBytes } from './waveform';

const sized = (name: string, type: string, size: number) => {
  const file = new File([], name, { type });
  Object.defineProperty(file, 'size', { value: size });
  return file;
};

describe('drafts', () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ['u1', 'c1', undefined, 'qiro-desk.chat.composer-draft.u1.c1'],
    ['u1', 'c2', undefined, 'qiro-desk.chat.composer-draft.u1.c2'],
    ['u2', 'c1', 'root', 'qiro-desk.chat.composer-draft.u2.c1.root'],
  ])('key of %s in %s (thread %s)', (user, conversation, thread, key) => {
    expect(draftKey(user, conversation, thread)).toBe(key);
  });

  it.each([
    ['a short draft is kept', '<p>سلام</p>', 'سلام', 'saved', '<p>سلام</p>'],
    ['a draft of exactly the limit is kept', 'x'.repeat(MAX_DRAFT_CHARS), 'x', 'saved', 'x'.repeat(MAX_DRAFT_CHARS)],
    ['a draft over the limit leaves the earlier one', 'x'.repeat(60_000), 'x', 'too-long', '<p>قبلی</p>'],
    ['white space only removes it', '<p>  </p>', '  ', 'removed', null],
  ])('%s', (_name, html, plain, outcome, stored) => {
    writeDraft('u', 'c', '<p>قبلی</p>', 'قبلی');
    expect(writeDraft('u', 'c', html, plain)).toBe(outcome);
    expect(readDraft('u', 'c')).toBe(stored);
  });

  it('drafts of two conversations and two people stay apart', () => {
    writeDraft('u', 'a', '<p>a</p>', 'a');
    writeDraft('u', 'b', '<p>b</p>', 'b');
    writeDraft('v', 'a', '<p>v</p>', 'v');
    removeDraft('u', 'a');
    expect([readDraft('u', 'a'), readDraft('u', 'b'), readDraft('v', 'a')]).toEqual([null, '<p>b</p>', '<p>v</p>']);
  });
});

describe('chat size rules', () => {
  it.each([
    ['a 12 MB PNG passes first (re-encoded later)', sized('a.png', 'image/png', 12_000_000), true, true],
    ['a 30 MB zip is refused as a document', sized('a.zip', 'application/zip', 30_000_000), false, true],
    ['a 20 MB document is allowed', sized('a.docx', 'application/msword', 20_000_000), true, false],
    ['a 40 MB PDF is allowed', sized('a.pdf', 'Application/PDF; x=1', 40_000_000), true, false],
    ['a 60 MB song is refused', sized('a.mp3', 'audio/mpeg', 60_000_000), false, true],
  ])('%s', (_name, file, accepted, over) => {
    const refused: ChatLimitError[] = [];
    expect(acceptChatFiles([file], (error) => refused.push(error))).toHaveLength(accepted ? 1 : 0);
    expect(isOverChatLimit(file)).toBe(over);
    expect(refused.length).toBe(accepted ? 0 : 1);
  });

  it('names the class and its megabytes in the refusal', () => {
    const error = new ChatLimitError(sized('a.zip', 'application/zip', 1));
    expect([error.name, error.message, error.fileName]).toEqual(['ChatLimitError', 'حجم فایل نباید بیشتر از ۲۰ مگابایت باشد', 'a.zip']);
    expect(new ChatLimitError(sized('v', 'video/mp4', 1)).message).toBe('حجم ویدیو نباید بیشتر از ۲۰۰ مگابایت باشد');
  });
});

describe('texts and names the composer makes', () => {
  it.each([
    ['', '<p></p>'],
    [`<b>"Tom" & 'Jerry'</b>`, '<p>&lt;b&gt;&quot;Tom&quot; &amp; &#39;Jerry&#39;&lt;/b&gt;</p>'],
    ['یک\nدو', '<p>یک\nدو</p>'],
  ])('caption %j', (caption, html) => {
    expect(plainTextToMessageHtml(caption)).toBe(html);
  });

  it.each([
    ['a.b.JPG', 'a.b.webp'],
    ['photo', 'photo.webp'],
    ['.hidden', '.hidden.webp'],
  ])('%s is sent as %s', (name, sent) => expect(webpName(name)).toBe(sent));

  it.each([
    ['audio/ogg;codecs=opus', 'voice-5.ogg'],
    ['audio/mp4', 'voice-5.m4a'],
    ['audio/webm;codecs=opus', 'voice-5.webm'],
    ['', 'voice-5.webm'],
  ])('a %j recording is named %s', (type, name) => expect(voiceFileName(type, 5)).toBe(name));

  it('records in the first supported type', () => {
    expect(pickRecordingType((type) => type.startsWith('audio/ogg') || type === 'audio/mp4')).toBe('audio/ogg;codecs=opus');
    expect(pickRecordingType(() => false)).toBeUndefined();
  });

  it.each([
    ['preparing', 0, 'در حال آماده\u200cسازی…'],
    ['processing', 1, 'در حال پردازش…'],
    ['uploading', 0.456, '۴۶٪'],
    ['error', 0, 'خطا در بارگذاری'],
  ] as const)('phase %s', (status, progress, label) => expect(phaseLabel(status, progress)).toBe(label));

  it.each([
    [500, 900, '500 of 900 B'],
    [1536, 4 * 1024 * 1024, '0.0 of 4.0 MB'],
    [3 * 1024 * 1024, 12 * 1024 * 1024, '3.0 of 12 MB'],
  ])('%d of %d bytes', (done, total, label) => expect(byteProgressLabel(done, total)).toBe(label));
});

describe('emoticons', () => {
  const converted = (typed: string) => {
    const match = EMOTICON_INPUT_RULE.exec(typed);
    return match ? EMOTICON_MAP[match[1]!] : null;
  };
  it.each([
    [':) ', '😊'],
    ['سلام :D ', '😃'],
    ['>:( ', '😠'],
    ['O:) ', '😇'],
    ['<3 ', '❤️'],
    ['a:) ', null],
    [':)', null],
  ])('%j gives %s', (typed, emoji) => expect(converted(typed)).toBe(emoji));
});

describe('voice waveform', () => {
  it('takes the peak of each bucket, scaled to a byte', () => {
    const samples = new Float32Array(128);
    samples[0] = -1;
    samples[3] = 0.5;
    samples[127] = 0.2;
    const bytes = waveformBytes(samples, 64);
    expect([bytes.length, bytes[0], bytes[1], bytes[63]]).toEqual([64, 255, 128, 51]);
  });
  it('a recording shorter than the buckets still gives 64 bytes', () => {
    expect(waveformBytes(new Float32Array([0.1]), 64)).toHaveLength(64);
  });
});

describe('compose hand-off', () => {
  const attachment = { id: 'a1', category: 'image', fileName: 'board.png' };
  beforeEach(() => {
    localStorage.clear();
    saveSessionTokens({ access_token: 'a.b.c', refresh_token: 'r', user: { id: 'me' } });
  });
  afterEach(() => localStorage.clear());

  it('works once, only for its conversation and owner, until it expires', () => {
    const token = stashChatComposeAttachment(attachment, 'c1', 1000);
    expect(takeChatComposeAttachment(token, 'me', 'c2', 1001)).toBeNull();
    expect(takeChatComposeAttachment(token, 'other', 'c1', 1001)).toBeNull();
    expect(takeChatComposeAttachment(token, 'me', 'c1', 1002)).toEqual(attachment);
    expect(takeChatComposeAttachment(token, 'me', 'c1', 1003)).toBeNull();
    const late = stashChatComposeAttachment(attachment, 'c1', 1000);
    expect(takeChatComposeAttachment(late, 'me', 'c1', 1000 + HANDOFF_TTL_MS)).toBeNull();
  });

  it('refuses without a signed-in person', () => {
    localStorage.clear();
    expect(() => stashChatComposeAttachment(attachment, 'c1')).toThrow('نشست شما پایان یافته است');
  });
});

describe('animated pictures', () => {
  const frame = [0x21, 0xf9, 0x04, 0, 0, 0, 0, 0];
  it.each([
    ['one frame', [0x47, 0x49, 0x46, ...frame, 0x2c], false],
    ['two frames', [0x47, 0x49, 0x46, ...frame, 0x2c, ...frame, 0x2c], true],
    ['no frame block', [0x47, 0x49, 0x46, 0x2c], false],
  ])('a GIF with %s is animated: %s', (_name, bytes, animated) => {
    expect(isAnimatedGif(new Uint8Array(bytes))).toBe(animated);
  });
});

describe('the composer taking focus on opening', () => {
  it.each([
    ['nothing focused', '<button id="row">row</button>', 'body', true],
    ['the list row that opened the conversation', '<button id="row">row</button>', 'row', true],
    ['the editor itself', '<div id="editor" contenteditable="true"><p id="inner">x</p></div>', 'inner', true],
    ['an item of an open menu', '<div role="menu"><div id="item" role="menuitem" tabindex="-1">mute</div></div>', 'item', false],
    ['a field of an open dialog', '<div role="dialog"><button id="ok">ok</button></div>', 'ok', false],
    ['the list search field', '<input id="search">', 'search', false],
  ])('%s', (_name, html, focusedId, expected) => {
    document.body.innerHTML = `${html}<div id="composer"></div>`;
    const active = focusedId === 'body' ? document.body : document.getElementById(focusedId);
    const editor = document.getElementById('editor') ?? document.getElementById('composer');
    expect(mayTakeFocus(active, editor)).toBe(expected);
  });
});
