// Which of the five layouts a message takes, and the texts its rows are built from.
import type { ChatMessage } from '../../contracts/chat';
import { BoundedCache } from '../../emoji/bounded-cache';
import { isSingleEmoji, stripHtml } from '../../emoji/emoji-html';
import { toPersianDigits } from '../../format/digits';
import { isStickyNoteMessageContent } from '../../sticky-notes/chat-card';
import { uuidSchema } from '../../contracts/identifiers';
import { messageListMessages as text } from '../messages';

export type BubbleLayout = 'system' | 'sticky-note' | 'audio' | 'standalone' | 'bubble';

const MEDIA = new Set(['image', 'video']);
const AUDIO = new Set(['voice', 'audio']);

// Bodies are read several times per row (layout, big emoji, menus): each is parsed once.
const plainTexts = new BoundedCache<string, string>(2_000);

export function plainTextOf(content: string): string {
  let text = plainTexts.get(content);
  if (text === undefined) {
    text = stripHtml(content);
    plainTexts.set(content, text);
  }
  return text;
}

export const hasText = (message: Pick<ChatMessage, 'content'>) => plainTextOf(message.content) !== '';

export function bubbleLayout(message: ChatMessage): BubbleLayout {
  if (message.kind !== 'user') return 'system';
  if (isStickyNoteMessageContent(message.content)) return 'sticky-note';
  const { attachments } = message;
  const plain = !message.replyTo && !message.forwardedFrom;
  if (attachments.length === 1 && AUDIO.has(attachments[0]!.category) && plain && !hasText(message)) return 'audio';
  if (attachments.length > 0 && plain) {
    const allMedia = attachments.every((attachment) => MEDIA.has(attachment.category));
    const allFiles = attachments.every((attachment) => attachment.category === 'file');
    if (allMedia || allFiles) return 'standalone';
  }
  return 'bubble';
}

// Every emoji holds one of these, written out or as an entity: a body with none of them is not
// one, and is spared the parse that reading its text takes.
const MAY_HOLD_EMOJI = /[&\u00a9\u00ae\u200d\u203c-\u3299\ufe0f\u20e3\ud800-\udfff]/;

export function isBigEmoji(message: ChatMessage): boolean {
  return (
    !isStickyNoteMessageContent(message.content) &&
    message.attachments.length === 0 &&
    !message.replyTo &&
    !message.forwardedFrom &&
    MAY_HOLD_EMOJI.test(message.content) &&
    isSingleEmoji(plainTextOf(message.content))
  );
}

export const MAX_NAMED = 3;
export const MAX_FACE_PILL = 4;

export function reactorName(userId: string, me: string, names: ReadonlyMap<string, string>): string {
  if (userId === me) return text.you;
  return names.get(userId)?.trim() || text.someone;
}

// The signed-in person first, then the others in the order they reacted.
export function reactorSummary(userIds: readonly string[], me: string, names: ReadonlyMap<string, string>): string {
  const ordered = [...userIds.filter((id) => id === me), ...userIds.filter((id) => id !== me)];
  const shown = ordered.map((id) => reactorName(id, me, names));
  if (shown.length <= 1) return shown[0] ?? '';
  if (shown.length <= MAX_NAMED) return `${shown.slice(0, -1).join('، ')} و ${shown[shown.length - 1]}`;
  return `${shown.slice(0, 2).join('، ')} و ${text.othersCount(toPersianDigits(shown.length - 2))}`;
}

// Western digits, as the other call texts.
export function formatCallDuration(durationSeconds: unknown): string | null {
  if (typeof durationSeconds !== 'number' || !Number.isFinite(durationSeconds) || durationSeconds < 0) return null;
  const seconds = Math.round(durationSeconds);
  if (seconds < 60) return `${seconds} ${text.seconds}`;
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `${minutes} ${text.minutes}`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  return rest === 0 ? `${hours} ${text.hours}` : `${hours} ${text.hours} و ${rest} ${text.minutes}`;
}

export function callSystemText(kind: string, payload: Record<string, unknown> | null): string {
  if (kind === 'callEnded') {
    const parts = [text.call.callEnded];
    const duration = formatCallDuration(payload?.durationSeconds);
    if (duration) parts.push(duration);
    const participants = payload?.participantIds;
    if (Array.isArray(participants) && participants.length > 0) parts.push(`${participants.length} ${text.people}`);
    return parts.join(' · ');
  }
  return text.call[kind] ?? '';
}

export function typingText(names: readonly string[]): string {
  if (names.length === 0) return '';
  if (names.length === 1) return text.typingOne(names[0]!);
  if (names.length === 2) return text.typingTwo(names[0]!, names[1]!);
  return text.typingMany(names[0]!, String(names.length - 1));
}

// Ids read out of message content or an address reach a request path only in the service's form.
export const isUuid = (value: unknown): value is string => uuidSchema.safeParse(value).success;
