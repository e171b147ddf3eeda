// Pictures in stored rich text refer to their file as "cid:" + its identifier; the download
// address, which expires, is asked for when the picture is shown, from the picture source of the
// area that shows it. Text stored before this carries a signed download address of the mail
// attachment area (/storage/mail-downloads/{id}/{expires}/{signature}), read here as a reference
// to the same file. The service reads bodies with these same rules.
import { scanHtml } from '../rich-text/html-scan';

const REFERENCE_SCHEME = 'cid:';
const SIGNED_DOWNLOAD = /\/storage\/mail-downloads\/([^/"'\s<>?#]+)\/\d+\/[\w-]+$/;
const FILE_ID = /^[A-Za-z0-9-]{1,64}$/;

function fileIdOf(encoded: string): string | null {
  let id: string;
  try {
    id = decodeURIComponent(encoded);
  } catch {
    return null;
  }
  return FILE_ID.test(id) ? id : null;
}

export const pictureReference = (fileId: string) => `${REFERENCE_SCHEME}${encodeURIComponent(fileId)}`;

export const isPictureReference = (source: string) => source.startsWith(REFERENCE_SCHEME);

// The file a picture source refers to, or null for any other source (a malformed one included).
export function referencedPictureId(source: string): string | null {
  if (isPictureReference(source)) return fileIdOf(source.slice(REFERENCE_SCHEME.length));
  const signed = SIGNED_DOWNLOAD.exec(source);
  return signed ? fileIdOf(signed[1]!) : null;
}

// The source to store for a picture: its reference when it names a stored file, else as it is.
export function storedPictureSource(source: string): string {
  const id = referencedPictureId(source);
  return id === null ? source : pictureReference(id);
}

// The files a body shows as pictures, in the order they first appear.
export function pictureIdsOf(html: string): string[] {
  const ids = new Set<string>();
  scanHtml(html, {
    tag: ({ name, closing, attributes }) => {
      const source = name === 'img' && !closing ? attributes.get('src') : undefined;
      const id = source === undefined ? null : referencedPictureId(source.trim());
      if (id !== null) ids.add(id);
    },
  });
  return [...ids];
}
