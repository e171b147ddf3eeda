// The extension set of SimpleEditor.
import type { Extensions } from '@tiptap/core';
import Highlight from '@tiptap/extension-highlight';
import { TaskItem, TaskList } from '@tiptap/extension-list';
import Subscript from '@tiptap/extension-subscript';
import Superscript from '@tiptap/extension-superscript';
import TextAlign from '@tiptap/extension-text-align';
import Typography from '@tiptap/extension-typography';
import { Placeholder, Selection } from '@tiptap/extensions';
import StarterKit from '@tiptap/starter-kit';
import type { EmojiConfig } from '../emoji/config';
import { EmojiDecorations } from './emoji-decorations';
import { KitHorizontalRule } from './horizontal-rule';
import { ImageUploadNode } from './image-upload-node';
import { STORED_LINK_SCHEMES, storedLinkAddress } from './link-address';
import { StoredImage } from './stored-image';
import { editorMessages as text } from './messages';
import type { PictureSource } from './picture-source';
import { loggableError } from '../api/loggable-error';

export const IMAGE_MAX_BYTES = 5 * 1024 * 1024;
export const IMAGE_LIMIT = 3;

// Pictures go to, and are shown from, the picture source of the area that embeds the editor.
export function simpleEditorExtensions(emojiConfig: EmojiConfig, pictures: PictureSource): Extensions {
  return [
    StarterKit.configure({
      horizontalRule: false,
      link: {
        openOnClick: false,
        enableClickSelection: true,
        protocols: STORED_LINK_SCHEMES.map((scheme) => scheme.slice(0, -1)),
        // Links typed, pasted or made by automatic linking follow the same rule as the link form.
        isAllowedUri: (address) => storedLinkAddress(address) !== null,
      },
    }),
    KitHorizontalRule,
    TextAlign.configure({ types: ['heading', 'paragraph'] }),
    TaskList,
    TaskItem.configure({ nested: true }),
    Highlight.configure({ multicolor: true }),
    StoredImage.configure({ allowBase64: false, pictures }),
    Typography,
    Superscript,
    Subscript,
    Selection,
    EmojiDecorations.configure({ config: emojiConfig, customEmojis: [] }),
    Placeholder.configure({ placeholder: text.placeholder }),
    ImageUploadNode.configure({
      accept: 'image/*',
      maxSize: IMAGE_MAX_BYTES,
      limit: IMAGE_LIMIT,
      ...(pictures.upload ? { upload: pictures.upload } : {}),
      onError: (error) => console.error('Upload failed:', loggableError(error)),
    }),
  ];
}
