import { fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, test, vi } from 'vitest';
import type { ChatAttachment } from '../../contracts/chat';
import { clearUploadControl, setUploadControl } from '../composer/upload-controls';
import { contextMenuActions } from '../messages/menu-items';
import { message } from '../test-fixtures';
import { MessageAttachments, type StandaloneOptions } from './MessageAttachments';

const photo = (id: string, extra: Partial<ChatAttachment> = {}): ChatAttachment => ({
  id,
  category: 'image',
  fileName: `${id}.png`,
  mimeType: 'image/png',
  fileSize: 100,
  width: 40,
  height: 30,
  url: `https://files.test/${id}`,
  ...extra,
});

const standalone = (extra: Partial<StandaloneOptions> = {}): StandaloneOptions => ({ meta: <span>12:00</span>, caption: null, captionSurface: '', corner: '', failed: false, ...extra });

afterEach(() => vi.restoreAllMocks());

describe('message attachments', () => {
  test('thirteen photos draw ten tiles, the last counting the other three', () => {
    const { container } = render(<MessageAttachments attachments={Array.from({ length: 13 }, (_, index) => photo(`p${index}`))} standalone={standalone()} />);
    const tiles = container.querySelectorAll('[data-slot="attachment-tile"]');
    expect(tiles).toHaveLength(10);
    const more = container.querySelectorAll('[data-slot="attachment-more"]');
    expect([...more].map((node) => node.textContent)).toEqual(['+3']);
    expect(tiles[9]!.parentElement!.contains(more[0]!)).toBe(true);
  });

  test('a broken preview falls back to the file address, and a picture with no source left stays empty', () => {
    const { container } = render(<MessageAttachments attachments={[photo('p', { previewUrl: 'https://previews.test/p' })]} standalone={standalone()} />);
    const image = () => container.querySelector('img');
    expect(image()?.getAttribute('src')).toBe('https://previews.test/p');
    fireEvent.error(image()!);
    expect(image()?.getAttribute('src')).toBe('https://files.test/p');
    fireEvent.error(image()!);
    expect(image()).toBeNull();
  });

  test('an uploading attachment has no download button and no menu, and its buttons reach the upload', () => {
    const control = { cancel: vi.fn(), retry: vi.fn() };
    setUploadControl('l1', control);
    const rowMenu = vi.fn();
    const uploading = { id: 'u', category: 'file', fileName: 'notes.txt', fileSize: 2048, url: 'https://files.test/u', _localId: 'l1', _uploadStatus: 'error' };
    const sent = { id: 's', category: 'file', fileName: 'done.txt', fileSize: 10, url: 'https://files.test/s' };
    const { container } = render(
      <div onContextMenu={rowMenu}>
        <MessageAttachments attachments={[uploading, sent]} />
      </div>,
    );
    const [pending, done] = [...container.querySelectorAll('[data-slot="attachment-file"]')] as HTMLElement[];
    expect(within(pending!).queryByLabelText('دانلود')).toBeNull();
    expect(within(done!).getByLabelText('دانلود')).toBeTruthy();
    fireEvent.contextMenu(pending!);
    expect(rowMenu).not.toHaveBeenCalled();
    fireEvent.click(within(pending!).getByLabelText('تلاش مجدد'));
    fireEvent.click(within(pending!).getByLabelText('حذف'));
    expect(control.retry).toHaveBeenCalledOnce();
    expect(control.cancel).toHaveBeenCalledOnce();
    clearUploadControl('l1');
    fireEvent.click(within(pending!).getByLabelText('حذف'));
    expect(control.cancel).toHaveBeenCalledOnce();
  });

  test('in the bubble-less layout a right click opens the message menu for that attachment, unless it is uploading', () => {
    const openMenu = vi.fn();
    const rowMenu = vi.fn();
    const { container } = render(
      <div onContextMenu={rowMenu}>
        <MessageAttachments attachments={[photo('a', { _localId: 'l2', _uploadStatus: 'uploading', _uploadProgress: 0.5 }), photo('b')]} standalone={standalone({ openMenu })} />
      </div>,
    );
    fireEvent.contextMenu(screen.getByLabelText('b.png'), { clientX: 5, clientY: 7 });
    expect(openMenu).toHaveBeenCalledWith(expect.objectContaining({ id: 'b' }), 5, 7);
    fireEvent.contextMenu(container.querySelector('[data-slot="upload-overlay"]')!);
    fireEvent.contextMenu(screen.getByLabelText('a.png'));
    expect(openMenu).toHaveBeenCalledOnce();
    expect(rowMenu).not.toHaveBeenCalled();
  });

  test('a menu opened on one file downloads it though files are left out of the message-level download', () => {
    const file = { id: 'f', category: 'file', fileName: 'a.zip', url: 'https://files.test/f' };
    const subject = message('m', 0, { attachments: [file] });
    expect(contextMenuActions(subject, { own: false, canPin: false })).not.toContain('download');
    expect(contextMenuActions(subject, { own: false, canPin: false }, file)).toContain('download');
  });
});
