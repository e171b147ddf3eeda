// The editor's picture node: it keeps a stored file's picture as its reference (an address read
// in, signed or not, becomes one) and shows it under an address asked for, when it is drawn, from
// the picture source the editor was given.
import Image, { type ImageOptions } from '@tiptap/extension-image';
import { fetchPictureAddress } from './picture-addresses';
import type { PictureSource } from './picture-source';
import { referencedPictureId, storedPictureSource } from './stored-pictures';

type ImageAttributes = Record<string, unknown>;

function drawn(image: HTMLImageElement, attributes: ImageAttributes, pictures: PictureSource | null): void {
  for (const name of ['alt', 'title'] as const) {
    const value = attributes[name];
    if (typeof value === 'string') image.setAttribute(name, value);
    else image.removeAttribute(name);
  }
  const source = typeof attributes.src === 'string' ? attributes.src : '';
  const fileId = referencedPictureId(source);
  if (fileId === null) {
    if (source) image.src = source;
    else image.removeAttribute('src');
    return;
  }
  image.removeAttribute('src');
  if (!pictures) return;
  void fetchPictureAddress(pictures, fileId).then((address) => {
    if (address && image.dataset.source === source) image.src = address;
  });
}

export const StoredImage = Image.extend<ImageOptions & { pictures: PictureSource | null }>({
  addOptions() {
    return { ...this.parent!(), pictures: null };
  },
  addAttributes() {
    return {
      ...this.parent?.(),
      src: {
        default: null,
        parseHTML: (element: HTMLElement) => {
          const source = element.getAttribute('src');
          return source === null ? null : storedPictureSource(source);
        },
      },
    };
  },
  addNodeView() {
    const { pictures } = this.options;
    return ({ node }) => {
      const image = document.createElement('img');
      image.draggable = false;
      let shown = node;
      const draw = (attributes: ImageAttributes) => {
        image.dataset.source = typeof attributes.src === 'string' ? attributes.src : '';
        drawn(image, attributes, pictures);
      };
      draw(shown.attrs);
      return {
        dom: image,
        update: (next) => {
          if (next.type !== shown.type) return false;
          if (next.attrs.src !== shown.attrs.src || next.attrs.alt !== shown.attrs.alt || next.attrs.title !== shown.attrs.title) draw(next.attrs);
          shown = next;
          return true;
        },
      };
    };
  },
});
