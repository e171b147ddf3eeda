// Where a highlight page's pictures come from. They live in the mail attachment store, like every
// editor's; a page's reader gets the address of a picture from the page itself, which the
// service grants to whoever may read that page, for as long as it shows the picture.
import type { PictureSource } from '../editor/picture-source';
import { mailPictureUpload } from '../mail/mail-pictures';
import { readAdminHighlightPictureAddress, readHighlightPictureAddress } from './endpoints';

export const highlightPagePictures = (highlightId: string, pageId: string): PictureSource => ({
  key: ['highlight-page', highlightId, pageId],
  address: (fileId) => readHighlightPictureAddress.request(highlightId, pageId, fileId).then((answer) => answer.url),
});

// The page editor: what the highlight's pages already show, and what the administrator adds.
export const highlightEditorPictures = (highlightId: string): PictureSource => ({
  key: ['highlight-editor', highlightId],
  address: (fileId) => readAdminHighlightPictureAddress.request(highlightId, fileId).then((answer) => answer.url),
  upload: mailPictureUpload,
});
