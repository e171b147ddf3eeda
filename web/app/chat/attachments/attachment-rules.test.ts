import { describe, expect, test } from 'vitest';
import type { ChatAttachment } from '../../contracts/chat';
import { albumRows, arrange, formatDuration, imageSources, isViewable, messageDownloads, saveableFileOf, tileStyle, viewerIndexOf, viewerItems } from './attachment-rules';

let next = 0;
function attachment(category: string, extra: Partial<ChatAttachment> = {}): ChatAttachment {
  next += 1;
  const id = `a${next}`;
  return { id, category, fileName: `${id}.bin`, fileSize: 10, mimeType: '', url: `https://files.test/${id}`, ...extra };
}
const photo = (width?: number, height?: number, extra: Partial<ChatAttachment> = {}) => attachment('image', { width, height, mimeType: 'image/png', ...extra });
const pdf = (extra: Partial<ChatAttachment> = {}) => attachment('file', { mimeType: 'application/pdf', ...extra });

describe('arrangement', () => {
  test.each([
    { name: '13 photos draw 10 tiles and count 3 more', attachments: Array.from({ length: 13 }, () => photo()), standalone: true, kind: 'album', drawn: 10, hidden: 3 },
    { name: 'one photo is a single tile', attachments: [photo(2000, 1000)], standalone: true, kind: 'single', drawn: 1, hidden: 0 },
    { name: 'two photos are one row', attachments: [photo(), photo()], standalone: true, kind: 'pair', drawn: 2, hidden: 0 },
    { name: 'a photo and a video are a pair too', attachments: [photo(), attachment('video')], standalone: false, kind: 'pair', drawn: 2, hidden: 0 },
    { name: 'several standalone files are a column', attachments: [pdf(), attachment('file')], standalone: true, kind: 'file-column', drawn: 2, hidden: 0 },
    { name: 'one standalone file is a single tile', attachments: [pdf()], standalone: true, kind: 'single', drawn: 1, hidden: 0 },
    { name: 'three photos are a hero album', attachments: [photo(), photo(), photo()], standalone: false, kind: 'album', drawn: 3, hidden: 0 },
    { name: 'files inside a bubble are rows, not a grid', attachments: [pdf(), attachment('file')], standalone: false, kind: 'none', drawn: 0, hidden: 0 },
  ])('$name', ({ attachments, standalone, kind, drawn, hidden }) => {
    const arrangement = arrange(attachments, standalone);
    expect(arrangement.kind).toBe(kind);
    expect(arrangement.grid).toEqual(attachments.slice(0, drawn).filter((one) => standalone || one.category !== 'file'));
    expect(arrangement.hidden).toBe(hidden);
  });

  test('inside a bubble a photo is a tile and a PDF a file row after the players', () => {
    const image = photo(100, 100);
    const document = pdf();
    const sound = attachment('audio');
    const note = attachment('voice');
    const arrangement = arrange([document, note, image, sound], false);
    expect(arrangement).toMatchObject({ kind: 'single', grid: [image], audio: [sound], voice: [note], files: [document] });
  });
});

describe('tile sizes', () => {
  test.each([
    { name: 'a wide photo is capped at the album width', width: 2000, height: 1000, css: '384px', ratio: 2 },
    { name: 'a narrow photo keeps its own width', width: 200, height: 400, css: '200px', ratio: 0.5 },
    { name: 'without dimensions the tile is full width and 16:9', width: undefined, height: undefined, css: '384px', ratio: 16 / 9 },
    { name: 'a zero height is no dimension', width: 300, height: 0, css: '300px', ratio: 16 / 9 },
  ])('$name', ({ width, height, css, ratio }) => {
    expect(tileStyle(photo(width, height), false)).toEqual({ width: css, maxWidth: '100%', aspectRatio: ratio });
  });

  test('the hero tile spans the album', () => {
    expect(tileStyle(photo(200, 400), true).width).toBe('100%');
  });

  test('album rows hold three tiles that grow with their ratio', () => {
    const rows = albumRows([photo(200, 100), photo(100, 100), photo(), photo(100, 200)]);
    expect(rows.map((row) => row.map((tile) => tile.style.flex))).toEqual([['2 1 0px', '1 1 0px', '1 1 0px'], ['0.5 1 0px']]);
    expect(rows[0]!.map((tile) => tile.style.aspectRatio)).toEqual([2, 1, 1]);
  });
});

describe('sources and classes', () => {
  test.each([
    { name: 'album tiles try the thumbnail first', extra: { thumbnailUrl: 'https://t/1', previewUrl: 'https://p/1' }, album: true, expected: ['https://t/1', 'https://p/1', 'URL'] },
    { name: 'lone tiles skip the thumbnail', extra: { thumbnailUrl: 'https://t/1', previewUrl: 'https://p/1' }, album: false, expected: ['https://p/1', 'URL'] },
    { name: 'a preview equal to the file address is tried once', extra: { previewUrl: 'URL' }, album: true, expected: ['URL'] },
    { name: 'a script address is never a source', extra: { previewUrl: 'javascript:alert(1)', thumbnailUrl: '' }, album: true, expected: ['URL'] },
  ])('$name', ({ extra, album, expected }) => {
    const image = photo(10, 10);
    const resolve = (value: string) => (value === 'URL' ? String(image.url) : value);
    const withExtra = { ...image, ...Object.fromEntries(Object.entries(extra).map(([key, value]) => [key, resolve(value)])) };
    expect(imageSources(withExtra, album)).toEqual(expected.map(resolve));
  });

  test.each([
    { name: 'a sent photo', one: photo(), viewable: true, downloads: true, saveable: true },
    { name: 'a PDF by its file name', one: attachment('file', { fileName: 'report.PDF' }), viewable: true, downloads: false, saveable: true },
    { name: 'a plain file', one: attachment('file', { mimeType: 'text/plain' }), viewable: false, downloads: false, saveable: true },
    { name: 'a photo still uploading', one: photo(1, 1, { _localId: 'l1', _uploadStatus: 'uploading' }), viewable: false, downloads: false, saveable: false },
    { name: 'a voice note', one: attachment('voice'), viewable: false, downloads: true, saveable: true },
    { name: 'a photo without an address', one: photo(1, 1, { url: '' }), viewable: false, downloads: false, saveable: true },
  ])('$name', ({ one, viewable, downloads, saveable }) => {
    expect(isViewable(one)).toBe(viewable);
    expect(messageDownloads([one]).length > 0).toBe(downloads);
    expect(saveableFileOf(one) !== null).toBe(saveable);
  });

  test('the viewer holds the viewable attachments in order and opens at the one clicked', () => {
    const first = photo();
    const sound = attachment('audio');
    const film = attachment('video', { mimeType: 'video/webm' });
    const document = pdf();
    const list = [first, sound, film, document];
    expect(viewerItems(list).map((item) => [item.attachment.id, item.kind])).toEqual([
      [first.id, 'image'],
      [film.id, 'video'],
      [document.id, 'pdf'],
    ]);
    expect(list.map((_, index) => viewerIndexOf(list, index))).toEqual([0, 0, 1, 2]);
  });

  test.each([
    [0, '0:00'],
    [59_999, '0:59'],
    [61_500, '1:01'],
    [3_600_000, '60:00'],
    [Number.NaN, null],
    [null, null],
  ])('duration %s reads %s', (ms, expected) => {
    expect(formatDuration(ms)).toBe(expected);
  });
});
