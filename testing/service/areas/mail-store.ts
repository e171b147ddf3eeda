// The mail service's records: sent messages, each person's own flags and reminder on them, who
// viewed what, and the stored encryption keys. Blind-copy recipients are known to the sender
// alone: every record handed to anyone else leaves them out, their count and their views too.
import { randomUUID } from 'node:crypto';
import type {
  Mailbox,
  MailDetail,
  MailListItem,
  MailReminder,
  MailState,
  MessageView,
  RecipientType,
} from '../../../web/app/mail/mail-contracts.ts';
import { htmlPlainText } from '../../../web/app/rich-text/html-scan.ts';

export interface Person {
  id: string;
  fullName: string | null;
  avatarUrl: string | null;
}

export interface AttachmentInfo {
  id: string;
  fileName: string;
  fileSize: number;
  mimeType: string;
}

interface StoredMessage {
  id: string;
  senderId: string;
  subject: string;
  body: string;
  // The body's text, read once when it is sent, for snippets and searches.
  text: string;
  isEncrypted: boolean;
  createdAt: string;
  recipients: { userId: string; recipientType: RecipientType }[];
  attachments: AttachmentInfo[];
  // Files shown as pictures in the body, which its readers may fetch like its attachments.
  pictureIds: string[];
  parentId: string | null;
  tags: { id: string; name: string }[];
}

interface PersonalState extends MailState {
  reminder: MailReminder | null;
  view: { firstViewedAt: string; lastViewedAt: string } | null;
}

export interface ListFilter {
  dateFrom?: string;
  dateTo?: string;
  senderIds?: string[];
  recipientIds?: string[];
  tagIds?: string[];
  read?: boolean;
  bookmarked?: boolean;
  hasReminder?: boolean;
  search?: string;
}

export class MailRefusal extends Error {
  constructor(readonly code: 'NOT_FOUND' | 'FORBIDDEN' | 'VALIDATION_FAILED', detail: string) {
    super(detail);
  }
}

const SNIPPET_LENGTH = 200;

function dayOf(timestamp: string): string {
  return timestamp.slice(0, 10);
}

export class MailStore {
  readonly #messages: StoredMessage[] = [];
  readonly #states = new Map<string, PersonalState>();
  readonly #keys = new Map<string, string>();
  readonly #person: (id: string) => Person | undefined;
  readonly #now: () => number;

  constructor(person: (id: string) => Person | undefined, now: () => number = Date.now) {
    this.#person = person;
    this.#now = now;
  }

  send(senderId: string, message: Omit<StoredMessage, 'id' | 'senderId' | 'createdAt' | 'text'>): string {
    const id = randomUUID();
    const unique = new Map(message.recipients.map((recipient) => [recipient.userId, recipient]));
    const text = message.isEncrypted ? '' : htmlPlainText(message.body);
    this.#messages.unshift({ ...message, text, recipients: [...unique.values()], id, senderId, createdAt: new Date(this.#now()).toISOString() });
    this.#stateOf(id, senderId).read = true;
    return id;
  }

  #stateOf(messageId: string, userId: string): PersonalState {
    const key = `${messageId}/${userId}`;
    let state = this.#states.get(key);
    if (!state) {
      state = { read: false, bookmarked: false, archived: false, deleted: false, silent: false, reminder: null, view: null };
      this.#states.set(key, state);
    }
    return state;
  }

  #involves(message: StoredMessage, userId: string): boolean {
    return message.senderId === userId || message.recipients.some((recipient) => recipient.userId === userId);
  }

  #visible(messageId: string, userId: string): StoredMessage {
    const message = this.#messages.find((candidate) => candidate.id === messageId);
    if (!message || !this.#involves(message, userId)) throw new MailRefusal('NOT_FOUND', 'No such message.');
    return message;
  }

  // The recipients a person may know of: all of them for the sender, no blind copies otherwise.
  #recipientsFor(message: StoredMessage, userId: string) {
    return message.senderId === userId ? message.recipients : message.recipients.filter((recipient) => recipient.recipientType !== 'bcc');
  }

  #inMailbox(message: StoredMessage, userId: string, mailbox: Mailbox): boolean {
    const state = this.#stateOf(message.id, userId);
    const received = message.recipients.some((recipient) => recipient.userId === userId);
    switch (mailbox) {
      case 'inbox':
        return received && !state.archived && !state.deleted;
      case 'sent':
        return message.senderId === userId && !state.archived && !state.deleted;
      case 'archived':
        return state.archived && !state.deleted;
      case 'deleted':
        return state.deleted;
      case 'draft':
        return false;
    }
  }

  #matches(message: StoredMessage, userId: string, filter: ListFilter): boolean {
    const state = this.#stateOf(message.id, userId);
    const day = dayOf(message.createdAt);
    if (filter.dateFrom && day < filter.dateFrom) return false;
    if (filter.dateTo && day > filter.dateTo) return false;
    if (filter.senderIds?.length && !filter.senderIds.includes(message.senderId)) return false;
    const known = this.#recipientsFor(message, userId).map((recipient) => recipient.userId);
    if (filter.recipientIds?.length && !filter.recipientIds.some((id) => known.includes(id))) return false;
    if (filter.tagIds?.length && !message.tags.some((tag) => filter.tagIds?.includes(tag.id))) return false;
    if (filter.read !== undefined && state.read !== filter.read) return false;
    if (filter.bookmarked !== undefined && state.bookmarked !== filter.bookmarked) return false;
    if (filter.hasReminder !== undefined && (state.reminder !== null) !== filter.hasReminder) return false;
    if (filter.search) {
      const haystack = `${message.subject} ${message.text}`.toLowerCase();
      if (!haystack.includes(filter.search.toLowerCase())) return false;
    }
    return true;
  }

  list(userId: string, mailbox: Mailbox, filter: ListFilter, offset: number, limit: number) {
    const all = this.#messages.filter((message) => this.#inMailbox(message, userId, mailbox) && this.#matches(message, userId, filter));
    const items = all.slice(offset, offset + limit).map((message) => this.#listItem(message, userId));
    return { items, hasMore: offset + limit < all.length };
  }

  #listItem(message: StoredMessage, userId: string): MailListItem {
    const state = this.#stateOf(message.id, userId);
    const sender = this.#person(message.senderId);
    return {
      id: message.id,
      subject: message.subject || null,
      snippet: message.text.slice(0, SNIPPET_LENGTH),
      createdAt: message.createdAt,
      read: state.read,
      bookmarked: state.bookmarked,
      archived: state.archived,
      deleted: state.deleted,
      silent: state.silent,
      ...(sender ? { sender: { id: sender.id, fullName: sender.fullName, avatarUrl: sender.avatarUrl } } : {}),
      isEncrypted: message.isEncrypted,
      recipientCount: this.#recipientsFor(message, userId).length,
      remindAt: state.reminder?.remindAt ?? null,
      remindRepeat: state.reminder?.remindRepeat ?? null,
      notifyBeforeMinutes: state.reminder?.notifyBeforeMinutes ?? 0,
      reminderTimezone: state.reminder?.timezone ?? 'UTC',
      tags: message.tags,
      status: 'sent',
    };
  }

  // Reading a message counts as a view of it.
  read(messageId: string, userId: string): MailDetail {
    const message = this.#visible(messageId, userId);
    const state = this.#stateOf(messageId, userId);
    const now = new Date(this.#now()).toISOString();
    state.view = { firstViewedAt: state.view?.firstViewedAt ?? now, lastViewedAt: now };
    const replies = this.#messages
      .filter((candidate) => candidate.parentId === messageId)
      .map((reply) => {
        if (!this.#involves(reply, userId)) return null;
        const { id, sender, createdAt, subject, snippet } = this.#listItem(reply, userId);
        return { id, ...(sender ? { sender } : {}), createdAt, subject, snippet };
      });
    return {
      ...this.#listItem(message, userId),
      body: message.body,
      recipients: this.#recipientsFor(message, userId).map((recipient) => ({
        ...recipient,
        read: this.#stateOf(messageId, recipient.userId).read,
        user: { fullName: this.#person(recipient.userId)?.fullName ?? null },
      })),
      attachments: message.attachments,
      replies,
      ...(message.parentId && this.#messages.some((parent) => parent.id === message.parentId && this.#involves(parent, userId))
        ? { parent: { id: message.parentId } }
        : {}),
      version: 1,
      updatedAt: message.createdAt,
    };
  }

  changeState(messageId: string, userId: string, change: Partial<Pick<MailState, 'read' | 'bookmarked' | 'archived' | 'silent'>>): MailState {
    this.#visible(messageId, userId);
    const state = this.#stateOf(messageId, userId);
    Object.assign(state, change);
    // Archiving a message in the trash takes it out of the trash into the archive.
    if (change.archived === true) state.deleted = false;
    return this.#flags(state);
  }

  trash(messageId: string, userId: string): void {
    this.#visible(messageId, userId);
    this.#stateOf(messageId, userId).deleted = true;
  }

  #flags({ read, bookmarked, archived, deleted, silent }: PersonalState): MailState {
    return { read, bookmarked, archived, deleted, silent };
  }

  setReminder(messageId: string, userId: string, reminder: MailReminder): MailReminder {
    this.#visible(messageId, userId);
    this.#stateOf(messageId, userId).reminder = reminder;
    return reminder;
  }

  clearReminder(messageId: string, userId: string): void {
    this.#visible(messageId, userId);
    this.#stateOf(messageId, userId).reminder = null;
  }

  views(messageId: string, userId: string): MessageView[] {
    const message = this.#visible(messageId, userId);
    const people = [message.senderId, ...this.#recipientsFor(message, userId).map((recipient) => recipient.userId)];
    return [...new Set(people)].flatMap((personId) => {
      const view = this.#stateOf(messageId, personId).view;
      if (!view) return [];
      const person = this.#person(personId);
      return [{ id: `${messageId}/${personId}`, ...(person ? { user: person } : {}), ...view }];
    });
  }

  unreadCount(userId: string): number {
    return this.#messages.filter((message) => this.#inMailbox(message, userId, 'inbox') && !this.#stateOf(message.id, userId).read).length;
  }

  // Whether the person sent or received a message that carries the file, attached or as a picture.
  mayFetchAttachment(attachmentId: string, userId: string): boolean {
    return this.#messages.some(
      (message) =>
        this.#involves(message, userId) && (message.pictureIds.includes(attachmentId) || message.attachments.some((attachment) => attachment.id === attachmentId)),
    );
  }

  key(userId: string): string | null {
    return this.#keys.get(userId) ?? null;
  }

  setKey(userId: string, key: string | null): void {
    if (key === null) this.#keys.delete(userId);
    else this.#keys.set(userId, key);
  }
}
