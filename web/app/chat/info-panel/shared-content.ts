// What the two people of a direct conversation shared, read from its loaded messages.
import type { ChatAttachment, ChatMessage } from '../../contracts/chat';
import { fileUrlOf, mimeTypeOf, previewUrlOf, thumbnailUrlOf } from '../attachments/attachment-rules';

export type SharedSection = 'visual' | 'files' | 'links' | 'voice' | 'gifs' | 'groups';
export const SECTION_ORDER: readonly SharedSection[] = ['visual', 'files', 'links', 'voice', 'gifs', 'groups'];

export interface SharedAttachment {
  messageId: string;
  createdAt: string;
  attachment: ChatAttachment;
}

export interface SharedLink {
  messageId: string;
  createdAt: string;
  url: string;
  host: string;
  label: string;
}

export interface SharedContent {
  visual: SharedAttachment[];
  files: SharedAttachment[];
  voice: SharedAttachment[];
  gifs: SharedAttachment[];
  links: SharedLink[];
}

const TEXT_ADDRESS = /https?:\/\/[^\s<>"']+/giu;
const TRAILING_PUNCTUATION = new Set('.,!?;:،؛؟)]}');

// Walked back from the end: a pattern anchored at the end would try every run of punctuation
// inside the address to its end.
function withoutTrailingPunctuation(address: string): string {
  let end = address.length;
  while (end > 0 && TRAILING_PUNCTUATION.has(address[end - 1]!)) end -= 1;
  return address.slice(0, end);
}
const SIGNED_VERSION = /&v=\d+$/;

// A cache-busting version after a query signature would break the signature.
export function withoutSignedVersion(address: string): string {
  return address.includes('X-Amz-Signature=') ? address.replace(SIGNED_VERSION, '') : address;
}

const ADDRESS_OF = { url: fileUrlOf, thumbnailUrl: thumbnailUrlOf, previewUrl: previewUrlOf } as const;

export function attachmentAddress(attachment: ChatAttachment, field: keyof typeof ADDRESS_OF): string | null {
  const value = ADDRESS_OF[field](attachment);
  return value ? withoutSignedVersion(value) : null;
}

// The thumbnail, else the preview, else the file itself.
export const attachmentPicture = (attachment: ChatAttachment): string | null =>
  attachmentAddress(attachment, 'thumbnailUrl') ?? attachmentAddress(attachment, 'previewUrl') ?? attachmentAddress(attachment, 'url');

export function isGif(attachment: ChatAttachment): boolean {
  return mimeTypeOf(attachment).toLowerCase() === 'image/gif' || attachment.fileName.toLowerCase().endsWith('.gif');
}

function messageLinks(message: ChatMessage): SharedLink[] {
  const body = new DOMParser().parseFromString(message.content, 'text/html').body;
  const text = body.textContent ?? '';
  const found = [...body.querySelectorAll('a[href]')]
    .map((anchor) => anchor.getAttribute('href') ?? '')
    .filter((href) => /^https?:\/\//i.test(href));
  for (const match of text.matchAll(TEXT_ADDRESS)) found.push(withoutTrailingPunctuation(match[0]));
  const links: SharedLink[] = [];
  const seen = new Set<string>();
  for (const raw of found) {
    if (seen.has(raw)) continue;
    seen.add(raw);
    let parsed: URL;
    try {
      parsed = new URL(raw);
    } catch {
      continue;
    }
    const url = withoutSignedVersion(raw);
    const label = text.split(raw).join('').trim() || url;
    links.push({ messageId: message.id, createdAt: message.createdAt, url, host: parsed.hostname.replace(/^www\./, ''), label });
  }
  return links;
}

const newestFirst = <T extends { createdAt: string }>(entries: T[]) => entries.sort((a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt));

export function collectConversationSharedContent(messages: readonly ChatMessage[]): SharedContent {
  const content: SharedContent = { visual: [], files: [], voice: [], gifs: [], links: [] };
  for (const message of messages) {
    for (const attachment of message.attachments) {
      const entry = { messageId: message.id, createdAt: message.createdAt, attachment };
      if (isGif(attachment)) content.gifs.push(entry);
      else if (attachment.category === 'voice') content.voice.push(entry);
      else if (attachment.category === 'image' || attachment.category === 'video') content.visual.push(entry);
      else content.files.push(entry);
    }
    content.links.push(...messageLinks(message));
  }
  newestFirst(content.visual);
  newestFirst(content.files);
  newestFirst(content.voice);
  newestFirst(content.gifs);
  newestFirst(content.links);
  return content;
}
