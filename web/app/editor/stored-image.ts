// The editor's picture node: it keeps a stored file's picture as its reference (an address read
// in, signed or not, becomes one) and shows it under an address asked for when it is drawn.
import Image from '@tiptap/extension-image';
import { fetchPictureAddress } from './picture-addresses';
import { referencedPictureId, storedPictureSource } from './stored-pictures';

type ImageAttributes = Record<string, unknown>;

function drawn(image: HTMLImageElement, attributes: ImageAttributes): void {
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
  void fetchPictureAddress(fileId).then((address) => {
    if (address && image.dataset.source === source) image.src = address;
  });
}

export const StoredImage = Image.extend({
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
    return ({ node }) => {
      const image = document.createElement('img');
      image.draggable = false;
      let shown = node;
      const draw = (attributes: ImageAttributes) => {
        image.dataset.source = typeof attributes.src === 'string' ? attributes.src : '';
        drawn(image, attributes);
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
