// The chat service's in-memory state: conversations with their members and roles, messages in
// the service's order (creation time, then id), reactions, pins, read positions and settings.
// Every change hands the frames it causes to the socket hub.
import { randomUUID } from 'node:crypto';
import type {
  ChatConversation,
  ChatMember,
  ChatMessage,
  ChatSettings,
  ConversationMembership,
} from '../../../web/app/contracts/chat.ts';
import { toMessageSummary } from '../../../web/app/chat/message-rules.ts';
import type { ChatServerFrame } from '../../../web/app/contracts/chat-socket.ts';
import type { SessionBook } from '../sessions.ts';

type Role = 'admin' | 'member';

interface StoredMember {
  userId: string;
  role: Role;
  lastReadMessageId: string | null;
  notificationLevel: 'all' | 'none';
  mutedUntil: string | null;
  isArchived: boolean;
}

interface StoredConversation {
  id: string;
  type: ChatConversation['type'];
  name: string | null;
  description: string | null;
  avatarUrl: string | null;
  colorIndex: number | null;
  isOfficial: boolean;
  createdBy: string;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
  members: Map<string, StoredMember>;
  // Oldest first, deleted ones included so that a cursor naming one still has its place.
  messages: StoredMessage[];
}

interface StoredMessage extends Omit<ChatMessage, '_status' | '_unconfirmed' | '_edits' | 'sender' | 'replyTo'> {
  deletedAt: string | null;
}

export interface SeedMessage {
  id?: string;
  senderId: string;
  content: string;
  createdAt: string;
  kind?: ChatMessage['kind'];
  systemPayload?: ChatMessage['systemPayload'];
  replyToId?: string | null;
  reactions?: ChatMessage['reactions'];
  attachments?: ChatMessage['attachments'];
  isPinned?: boolean;
}

export type Delivery = (userIds: Iterable<string>, frame: ChatServerFrame) => void;

export class ChatRefusal extends Error {
  constructor(
    readonly code: 'FORBIDDEN' | 'NOT_FOUND' | 'CONFLICT' | 'VALIDATION_FAILED',
    detail: string,
    readonly pointer?: string,
  ) {
    super(detail);
  }
}

const refuse = (code: ChatRefusal['code'], detail: string, pointer?: string): never => {
  throw new ChatRefusal(code, detail, pointer);
};

export interface MessagePageRequest {
  limit: number;
  around?: string;
  cursor?: string;
  direction?: 'before' | 'after';
}

export interface Page<T> {
  items: T[];
  pageInfo: { nextCursor: string | null; hasMore: boolean };
}

export class ChatStore {
  readonly #conversations = new Map<string, StoredConversation>();
  readonly #settings = new Map<string, ChatSettings>();
  readonly #sessions: SessionBook;
  #lastTime = 0;
  deliver: Delivery = () => undefined;

  constructor(sessions: SessionBook) {
    this.#sessions = sessions;
  }

  // Strictly increasing, so two changes never share a creation time.
  #now(): string {
    this.#lastTime = Math.max(Date.now(), this.#lastTime + 1);
    return new Date(this.#lastTime).toISOString();
  }

  // --- reading ------------------------------------------------------------------------------

  #conversation(id: string, userId: string): StoredConversation {
    const conversation = this.#conversations.get(id);
    if (!conversation || conversation.deletedAt || !conversation.members.has(userId)) return refuse('NOT_FOUND', 'no such conversation');
    return conversation;
  }

  #member(conversation: StoredConversation, userId: string): StoredMember {
    return conversation.members.get(userId) ?? refuse('NOT_FOUND', 'no such conversation');
  }

  #requireAdmin(conversation: StoredConversation, userId: string, what: string): void {
    if (this.#member(conversation, userId).role !== 'admin') refuse('FORBIDDEN', `only an administrator may ${what}`);
  }

  // A system administrator administers every channel he is in, whatever his role there.
  #requireAdministrator(conversation: StoredConversation, userId: string, what: string): void {
    if (conversation.type === 'channel' && this.#sessions.user(userId)?.role === 'admin') return;
    this.#requireAdmin(conversation, userId, what);
  }

  #messageById(messageId: string): { conversation: StoredConversation; message: StoredMessage } | null {
    for (const conversation of this.#conversations.values()) {
      const message = conversation.messages.find((candidate) => candidate.id === messageId);
      if (message) return { conversation, message };
    }
    return null;
  }

  #liveMessage(messageId: string, userId: string): { conversation: StoredConversation; message: StoredMessage } {
    const found = this.#messageById(messageId);
    if (!found || found.message.deletedAt || found.conversation.deletedAt || !found.conversation.members.has(userId)) {
      return refuse('NOT_FOUND', 'no such message');
    }
    return found;
  }

  #person(userId: string) {
    const user = this.#sessions.user(userId);
    return { fullName: user?.fullName ?? null, avatarUrl: user?.avatarUrl ?? null };
  }

  #message(message: StoredMessage): ChatMessage {
    const { deletedAt: _deleted, ...rest } = message;
    const replied = message.replyToId ? this.#messageById(message.replyToId)?.message : undefined;
    return { ...rest, sender: this.#person(message.senderId), replyTo: replied && !replied.deletedAt ? toMessageSummary(replied) : null };
  }

  #live(conversation: StoredConversation): StoredMessage[] {
    return conversation.messages.filter((message) => !message.deletedAt);
  }

  #unread(conversation: StoredConversation, userId: string): number {
    const member = this.#member(conversation, userId);
    const live = this.#live(conversation);
    const readIndex = member.lastReadMessageId ? live.findIndex((message) => message.id === member.lastReadMessageId) : -1;
    return live.slice(readIndex + 1).filter((message) => message.senderId !== userId && message.kind !== 'callStarted' && message.kind !== 'callEnded').length;
  }

  #membership(member: StoredMember): ConversationMembership {
    return { role: member.role, notificationLevel: member.notificationLevel, mutedUntil: member.mutedUntil, isArchived: member.isArchived };
  }

  #chatMember(member: StoredMember): ChatMember {
    return { userId: member.userId, role: member.role, lastReadMessageId: member.lastReadMessageId, user: this.#person(member.userId) };
  }

  conversationFor(conversation: StoredConversation, userId: string): ChatConversation {
    const live = this.#live(conversation);
    const last = live[live.length - 1];
    const peerId = conversation.type === 'direct' ? [...conversation.members.keys()].find((id) => id !== userId) : undefined;
    return {
      id: conversation.id,
      type: conversation.type,
      name: conversation.name,
      description: conversation.description,
      avatarUrl: conversation.avatarUrl,
      colorIndex: conversation.colorIndex,
      isOfficial: conversation.isOfficial,
      createdBy: conversation.createdBy,
      createdAt: conversation.createdAt,
      updatedAt: conversation.updatedAt,
      deletedAt: conversation.deletedAt,
      memberCount: conversation.members.size,
      unreadCount: this.#unread(conversation, userId),
      lastMessage: last ? toMessageSummary(last) : null,
      peer: peerId ? { id: peerId, ...this.#person(peerId) } : null,
      membership: this.#membership(this.#member(conversation, userId)),
    };
  }

  listConversations(userId: string, cursor: string | undefined, limit: number): Page<ChatConversation> {
    const mine = [...this.#conversations.values()]
      .filter((conversation) => !conversation.deletedAt && conversation.members.has(userId))
      .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
    const start = cursor ? Number.parseInt(cursor, 10) || 0 : 0;
    const items = mine.slice(start, start + limit).map((conversation) => this.conversationFor(conversation, userId));
    const hasMore = start + limit < mine.length;
    return { items, pageInfo: { nextCursor: hasMore ? String(start + limit) : null, hasMore } };
  }

  members(conversationId: string, userId: string, limit: number): Page<ChatMember> {
    const conversation = this.#conversation(conversationId, userId);
    const members = [...conversation.members.values()];
    return { items: members.slice(0, limit).map((member) => this.#chatMember(member)), pageInfo: { nextCursor: null, hasMore: members.length > limit } };
  }

  pins(conversationId: string, userId: string, limit: number): Page<ChatMessage> {
    const conversation = this.#conversation(conversationId, userId);
    const pinned = this.#live(conversation).filter((message) => message.isPinned);
    return { items: pinned.slice(0, limit).map((message) => this.#message(message)), pageInfo: { nextCursor: null, hasMore: pinned.length > limit } };
  }

  // Items newest first, as every message page is.
  messages(conversationId: string, userId: string, request: MessagePageRequest): Page<ChatMessage> {
    const conversation = this.#conversation(conversationId, userId);
    const all = conversation.messages;
    const live = (from: number, to: number) => all.slice(Math.max(0, from), Math.max(0, to)).filter((message) => !message.deletedAt);
    const page = (chosen: StoredMessage[], nextCursor: string | null, hasMore: boolean): Page<ChatMessage> => ({
      items: [...chosen].reverse().map((message) => this.#message(message)),
      pageInfo: { nextCursor: hasMore ? nextCursor : null, hasMore },
    });
    const indexOf = (id: string) => {
      const index = all.findIndex((message) => message.id === id);
      return index >= 0 ? index : refuse('NOT_FOUND', 'the cursor names no message of this conversation');
    };
    if (request.around) {
      const at = indexOf(request.around);
      const half = Math.floor((request.limit - 1) / 2);
      const older = live(0, at).slice(-half);
      const newer = live(at + 1, all.length).slice(0, request.limit - 1 - older.length);
      const chosen = [...older, ...live(at, at + 1), ...newer];
      const hasOlder = live(0, at).length > older.length;
      return page(chosen, chosen[0]?.id ?? null, hasOlder);
    }
    if (request.cursor && request.direction === 'after') {
      const after = live(indexOf(request.cursor) + 1, all.length);
      const chosen = after.slice(0, request.limit);
      return page(chosen, chosen[chosen.length - 1]?.id ?? null, after.length > chosen.length);
    }
    const before = request.cursor ? live(0, indexOf(request.cursor)) : live(0, all.length);
    const chosen = before.slice(-request.limit);
    return page(chosen, chosen[0]?.id ?? null, before.length > chosen.length);
  }

  search(userId: string, conversationId: string, q: string, cursor: string | undefined, limit: number): Page<ChatMessage> {
    const conversation = this.#conversation(conversationId, userId);
    const needle = q.toLocaleLowerCase();
    const found = this.#live(conversation)
      .filter((message) => message.content.toLocaleLowerCase().includes(needle))
      .reverse();
    const start = cursor ? Number.parseInt(cursor, 10) || 0 : 0;
    const hasMore = start + limit < found.length;
    return { items: found.slice(start, start + limit).map((message) => this.#message(message)), pageInfo: { nextCursor: hasMore ? String(start + limit) : null, hasMore } };
  }

  settings(userId: string): ChatSettings {
    return this.#settings.get(userId) ?? { dndEnabled: false, dndUntil: null };
  }

  // For tests and benchmarks: a long history put in place at once, oldest first, without frames.
  seedHistory(conversationId: string, seeds: readonly SeedMessage[]): string[] {
    const conversation = this.#conversations.get(conversationId) ?? refuse('NOT_FOUND', 'no such conversation');
    const ids: string[] = [];
    for (const seed of seeds) {
      if (!conversation.members.has(seed.senderId)) refuse('VALIDATION_FAILED', 'the sender is not a member', '/senderId');
      const id = seed.id ?? randomUUID();
      conversation.messages.push({
        id,
        conversationId,
        parentId: null,
        replyToId: seed.replyToId ?? null,
        forwardedFrom: null,
        senderId: seed.senderId,
        content: seed.content,
        kind: seed.kind ?? 'user',
        systemPayload: seed.systemPayload ?? null,
        attachments: seed.attachments ?? [],
        reactions: seed.reactions ?? [],
        replyCount: 0,
        isPinned: seed.isPinned ?? false,
        pinnedAt: seed.isPinned ? seed.createdAt : null,
        pinnedBy: seed.isPinned ? seed.senderId : null,
        createdAt: seed.createdAt,
        updatedAt: seed.createdAt,
        deletedAt: null,
      });
      ids.push(id);
    }
    conversation.messages.sort((a, b) => a.createdAt.localeCompare(b.createdAt) || a.id.localeCompare(b.id));
    const newest = conversation.messages[conversation.messages.length - 1];
    if (newest && newest.createdAt > conversation.updatedAt) conversation.updatedAt = newest.createdAt;
    this.#lastTime = Math.max(this.#lastTime, Date.parse(newest?.createdAt ?? '') || 0);
    return ids;
  }

  // For tests: the live messages of a conversation, oldest first.
  messageLog(conversationId: string): ChatMessage[] {
    const conversation = this.#conversations.get(conversationId);
    return conversation ? this.#live(conversation).map((message) => this.#message(message)) : [];
  }

  memberIds(conversationId: string): string[] {
    return [...(this.#conversations.get(conversationId)?.members.keys() ?? [])];
  }

  // An organisation is the domain of its people's addresses; chat never crosses one.
  inOneOrganization(userId: string, otherId: string): boolean {
    const domain = (id: string) => this.#sessions.user(id)?.email.toLowerCase().split('@')[1];
    return domain(userId) !== undefined && domain(userId) === domain(otherId);
  }

  // Whether a live message the person can read carries the attachment.
  showsAttachment(userId: string, attachmentId: string): boolean {
    return [...this.#conversations.values()].some(
      (conversation) =>
        !conversation.deletedAt &&
        conversation.members.has(userId) &&
        conversation.messages.some((message) => !message.deletedAt && message.attachments.some((attachment) => attachment.id === attachmentId)),
    );
  }

  // The other members of a conversation, each with whether they muted it (a mute whose end
  // cannot be read counts as on).
  listeners(conversationId: string, exceptId: string): { userId: string; muted: boolean }[] {
    const conversation = this.#conversations.get(conversationId);
    if (!conversation || conversation.deletedAt) return [];
    const now = Date.now();
    return [...conversation.members.values()]
      .filter((member) => member.userId !== exceptId)
      .map((member) => {
        const until = member.mutedUntil === null ? null : Date.parse(member.mutedUntil);
        const muted = member.notificationLevel === 'none' || (until !== null && (Number.isNaN(until) || until > now));
        return { userId: member.userId, muted };
      });
  }

  conversationKind(conversationId: string): { type: ChatConversation['type']; name: string | null } | null {
    const conversation = this.#conversations.get(conversationId);
    return conversation ? { type: conversation.type, name: conversation.name } : null;
  }

  // What a person has not read, over every conversation of theirs.
  unreadSummary(userId: string): { unreadMessages: number; unreadConversations: number } {
    const counts = [...this.#conversations.values()]
      .filter((conversation) => !conversation.deletedAt && conversation.members.has(userId))
      .map((conversation) => this.#unread(conversation, userId));
    return { unreadMessages: counts.reduce((sum, count) => sum + count, 0), unreadConversations: counts.filter((count) => count > 0).length };
  }

  // A live message by id, whoever asks.
  findMessage(messageId: string): ChatMessage | null {
    const found = this.#messageById(messageId);
    return found && !found.message.deletedAt ? this.#message(found.message) : null;
  }

  isMember(conversationId: string, userId: string): boolean {
    const conversation = this.#conversations.get(conversationId);
    return Boolean(conversation && !conversation.deletedAt && conversation.members.has(userId));
  }

  // --- changing -----------------------------------------------------------------------------

  #tell(conversation: StoredConversation, frame: ChatServerFrame): void {
    this.deliver(conversation.members.keys(), frame);
  }

  #newMember(userId: string, role: Role): StoredMember {
    return { userId, role, lastReadMessageId: null, notificationLevel: 'all', mutedUntil: null, isArchived: false };
  }

  // As mail refuses recipients: one answer for a stranger and for a person of another
  // organisation, so that it tells nothing of who exists there.
  #colleague(userId: string, personId: string, pointer: string): void {
    if (!this.inOneOrganization(userId, personId)) refuse('VALIDATION_FAILED', 'no such person in the organisation', pointer);
  }

  #create(type: StoredConversation['type'], creatorId: string, fields: Partial<StoredConversation>, others: string[], role: Role): StoredConversation {
    const at = this.#now();
    const conversation: StoredConversation = {
      id: randomUUID(),
      type,
      name: null,
      description: null,
      avatarUrl: null,
      colorIndex: null,
      isOfficial: false,
      createdBy: creatorId,
      createdAt: at,
      updatedAt: at,
      deletedAt: null,
      members: new Map([[creatorId, this.#newMember(creatorId, 'admin')]]),
      messages: [],
      ...fields,
    };
    for (const id of others) if (id !== creatorId) conversation.members.set(id, this.#newMember(id, role));
    this.#conversations.set(conversation.id, conversation);
    for (const id of others) if (id !== creatorId) this.deliver([id], { event: 'memberAdded', data: { conversationId: conversation.id, userId: id, role } });
    return conversation;
  }

  createGroup(creatorId: string, body: { type: 'group' | 'channel'; name: string; description?: string; memberIds: string[]; isOfficial?: boolean }): ChatConversation {
    if (body.type === 'channel' && this.#sessions.user(creatorId)?.role !== 'admin') refuse('FORBIDDEN', 'only an administrator may open a channel');
    body.memberIds.forEach((id, index) => this.#colleague(creatorId, id, `/memberIds/${index}`));
    const fields = { name: body.name, description: body.description ?? null, isOfficial: body.type === 'channel' && body.isOfficial === true };
    return this.conversationFor(this.#create(body.type, creatorId, fields, body.memberIds, 'member'), creatorId);
  }

  // Both people administer a direct conversation; the same pair always gets the same one.
  createDirect(creatorId: string, peerId: string): ChatConversation {
    this.#colleague(creatorId, peerId, '/userId');
    if (peerId === creatorId) refuse('VALIDATION_FAILED', 'a direct conversation needs another person', '/userId');
    const existing = [...this.#conversations.values()].find(
      (conversation) => conversation.type === 'direct' && !conversation.deletedAt && conversation.members.has(creatorId) && conversation.members.has(peerId),
    );
    return this.conversationFor(existing ?? this.#create('direct', creatorId, {}, [peerId], 'admin'), creatorId);
  }

  openSaved(userId: string): ChatConversation {
    const existing = [...this.#conversations.values()].find((conversation) => conversation.type === 'saved' && conversation.createdBy === userId && !conversation.deletedAt);
    return this.conversationFor(existing ?? this.#create('saved', userId, {}, [], 'admin'), userId);
  }

  update(conversationId: string, userId: string, fields: { name?: string; description?: string | null; colorIndex?: number | null; isOfficial?: boolean }): ChatConversation {
    const conversation = this.#conversation(conversationId, userId);
    this.#requireAdministrator(conversation, userId, 'change the conversation');
    if (fields.isOfficial !== undefined && (conversation.type !== 'channel' || this.#sessions.user(userId)?.role !== 'admin')) {
      refuse('FORBIDDEN', 'only a system administrator may mark an official channel');
    }
    Object.assign(conversation, Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== undefined)));
    const { isOfficial: _official, ...shown } = fields;
    this.#tell(conversation, { event: 'conversationUpdated', data: { id: conversation.id, ...shown } });
    return this.conversationFor(conversation, userId);
  }

  // Answers the address it replaced.
  setAvatar(conversationId: string, userId: string, avatarUrl: string | null): string | null {
    const conversation = this.#conversation(conversationId, userId);
    if (conversation.type !== 'group' && conversation.type !== 'channel') refuse('FORBIDDEN', 'this conversation takes no avatar');
    this.#requireAdministrator(conversation, userId, 'change the avatar');
    const previous = conversation.avatarUrl;
    conversation.avatarUrl = avatarUrl;
    this.#tell(conversation, { event: 'conversationUpdated', data: { id: conversation.id, avatarUrl } });
    return previous;
  }

  remove(conversationId: string, userId: string): void {
    const conversation = this.#conversation(conversationId, userId);
    this.#requireAdministrator(conversation, userId, 'delete the conversation');
    conversation.deletedAt = this.#now();
    this.#tell(conversation, { event: 'conversationDeleted', data: { id: conversation.id, deletedAt: conversation.deletedAt } });
  }

  leave(conversationId: string, userId: string): void {
    const conversation = this.#conversation(conversationId, userId);
    this.#tell(conversation, { event: 'memberRemoved', data: { conversationId, userId } });
    conversation.members.delete(userId);
  }

  addMember(conversationId: string, userId: string, body: { userId: string; role?: Role }): void {
    const conversation = this.#conversation(conversationId, userId);
    if (conversation.type === 'direct' || conversation.type === 'saved') refuse('FORBIDDEN', 'this conversation takes no members');
    this.#requireAdministrator(conversation, userId, 'add members');
    this.#colleague(userId, body.userId, '/userId');
    if (conversation.members.has(body.userId)) refuse('CONFLICT', 'already a member', '/userId');
    const role = body.role ?? 'member';
    conversation.members.set(body.userId, this.#newMember(body.userId, role));
    this.#tell(conversation, { event: 'memberAdded', data: { conversationId, userId: body.userId, role } });
  }

  // For seeding and tests: a role that changes elsewhere, with no request of the person's own.
  setMemberRole(conversationId: string, memberId: string, role: Role): void {
    const member = this.#member(this.#conversation(conversationId, memberId), memberId);
    member.role = role;
  }

  removeMember(conversationId: string, userId: string, memberId: string): void {
    const conversation = this.#conversation(conversationId, userId);
    if (memberId !== userId) this.#requireAdministrator(conversation, userId, 'remove members');
    if (!conversation.members.has(memberId)) refuse('NOT_FOUND', 'not a member');
    this.#tell(conversation, { event: 'memberRemoved', data: { conversationId, userId: memberId } });
    conversation.members.delete(memberId);
  }

  setState(conversationId: string, userId: string, body: { lastReadMessageId?: string; mutedUntil?: string | null; notificationLevel?: 'all' | 'none'; isArchived?: boolean }): ConversationMembership {
    const conversation = this.#conversation(conversationId, userId);
    const member = this.#member(conversation, userId);
    if (body.lastReadMessageId !== undefined) {
      const live = this.#live(conversation);
      const next = live.findIndex((message) => message.id === body.lastReadMessageId);
      if (next < 0) refuse('NOT_FOUND', 'no such message');
      const current = member.lastReadMessageId ? live.findIndex((message) => message.id === member.lastReadMessageId) : -1;
      // A read position never moves back.
      if (next > current) {
        member.lastReadMessageId = body.lastReadMessageId;
        this.#tell(conversation, { event: 'messageRead', data: { conversationId, userId, lastReadMessageId: body.lastReadMessageId } });
      }
    }
    if (body.mutedUntil !== undefined) member.mutedUntil = body.mutedUntil;
    if (body.notificationLevel !== undefined) member.notificationLevel = body.notificationLevel;
    if (body.isArchived !== undefined) member.isArchived = body.isArchived;
    return this.#membership(member);
  }

  send(
    conversationId: string,
    userId: string,
    body: { id?: string; content: string; replyToId?: string | null },
    attachments: ChatMessage['attachments'] = [],
  ): ChatMessage {
    const conversation = this.#conversation(conversationId, userId);
    if (conversation.type === 'channel') this.#requireAdmin(conversation, userId, 'write in a channel');
    if (body.id && this.#messageById(body.id)) refuse('CONFLICT', 'a message with this id exists', '/id');
    if (body.replyToId && !conversation.messages.some((message) => message.id === body.replyToId && !message.deletedAt)) {
      refuse('VALIDATION_FAILED', 'the message replied to is not in this conversation', '/replyToId');
    }
    const message = this.#append(conversation, userId, body.content, body.id ?? randomUUID(), body.replyToId ?? null, null, attachments);
    return this.#message(message);
  }

  #append(
    conversation: StoredConversation,
    userId: string,
    content: string,
    id: string,
    replyToId: string | null,
    forwardedFrom: Record<string, unknown> | null,
    attachments: ChatMessage['attachments'] = [],
  ): StoredMessage {
    const at = this.#now();
    const message: StoredMessage = {
      id,
      conversationId: conversation.id,
      parentId: null,
      replyToId,
      forwardedFrom,
      senderId: userId,
      content,
      kind: 'user',
      systemPayload: null,
      attachments,
      reactions: [],
      replyCount: 0,
      isPinned: false,
      pinnedAt: null,
      pinnedBy: null,
      createdAt: at,
      updatedAt: at,
      deletedAt: null,
    };
    conversation.messages.push(message);
    conversation.updatedAt = at;
    this.#tell(conversation, { event: 'newMessage', data: this.#message(message) });
    return message;
  }

  forward(conversationId: string, userId: string, sourceIds: string[]): ChatMessage[] {
    const conversation = this.#conversation(conversationId, userId);
    if (conversation.type === 'channel') this.#requireAdmin(conversation, userId, 'write in a channel');
    const sources = sourceIds.map((id) => this.#liveMessage(id, userId));
    return sources.map(({ message }) =>
      this.#message(
        this.#append(conversation, userId, message.content, randomUUID(), null, { messageId: message.id, senderId: message.senderId }, message.attachments.map((attachment) => ({ ...attachment }))),
      ),
    );
  }

  edit(messageId: string, userId: string, content: string): void {
    const { conversation, message } = this.#liveMessage(messageId, userId);
    if (message.senderId !== userId) refuse('FORBIDDEN', 'only the sender may edit a message');
    message.content = content;
    message.updatedAt = this.#now();
    this.#tell(conversation, { event: 'messageUpdated', data: this.#message(message) });
  }

  deleteMessage(messageId: string, userId: string): void {
    const { conversation, message } = this.#liveMessage(messageId, userId);
    if (message.senderId !== userId) this.#requireAdmin(conversation, userId, "delete another person's message");
    message.deletedAt = this.#now();
    this.#tell(conversation, { event: 'messageDeleted', data: { id: message.id, conversationId: conversation.id, deletedAt: message.deletedAt } });
  }

  react(messageId: string, userId: string, emoji: string | null, expected?: string): void {
    const { conversation, message } = this.#liveMessage(messageId, userId);
    const current = message.reactions.find((reaction) => reaction.userId === userId)?.emoji ?? null;
    if (emoji === null) {
      if (current === null) refuse('NOT_FOUND', 'no reaction to remove');
      if (expected !== undefined && expected !== current) refuse('CONFLICT', 'the reaction has changed', '/expected');
    }
    message.reactions = [...message.reactions.filter((reaction) => reaction.userId !== userId), ...(emoji ? [{ emoji, userId }] : [])];
    this.#tell(conversation, { event: 'reactionChanged', data: { messageId, conversationId: conversation.id, userId, emoji } });
  }

  // In groups and channels only administrators pin.
  pin(conversationId: string, messageId: string, userId: string, pinned: boolean): void {
    const conversation = this.#conversation(conversationId, userId);
    if (conversation.type === 'group' || conversation.type === 'channel') this.#requireAdmin(conversation, userId, 'pin messages');
    const message = conversation.messages.find((candidate) => candidate.id === messageId && !candidate.deletedAt) ?? refuse('NOT_FOUND', 'no such message');
    if (!pinned && !message.isPinned) refuse('NOT_FOUND', 'the message is not pinned');
    message.isPinned = pinned;
    message.pinnedAt = pinned ? this.#now() : null;
    message.pinnedBy = pinned ? userId : null;
    this.#tell(conversation, { event: 'messagePinned', data: { conversationId, messageId, pinned } });
  }
}
