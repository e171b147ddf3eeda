// Pictures in stored rich text (mail bodies, drafts, templates) refer to their file in the mail
// attachment store as "cid:" + its identifier; the download address, which expires, is asked
// for when the picture is shown. Text stored before this carries a signed download address of
// the mail attachment area (/storage/mail-downloads/{id}/{expires}/{signature}), read here as a
// reference to the same file. The service reads bodies with these same rules.

const REFERENCE_SCHEME = 'cid:';
const SIGNED_DOWNLOAD = /\/storage\/mail-downloads\/([^/"'\s<>?#]+)\/\d+\/[\w-]+$/;
const FILE_ID = /^[A-Za-z0-9-]{1,64}$/;
const IMAGE_SOURCE = /<img\b[^>]*?\ssrc\s*=\s*(?:"([^"]*)"|'([^']*)')/gi;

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

export function pictureIdsOf(html: string): string[] {
  const ids = new Set<string>();
  for (const match of html.matchAll(IMAGE_SOURCE)) {
    const id = referencedPictureId(match[1] ?? match[2] ?? '');
    if (id !== null) ids.add(id);
  }
  return [...ids];
}
