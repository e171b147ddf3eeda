// The chat service of the test service: conversations, members and roles, messages with cursors
// both ways, edits, deletions, reactions, pins, read positions, search, settings, and the chat
// socket. Requests and answers are read with the app's own contracts.
import type { z } from 'zod';
import {
  addMemberBodySchema,
  conversationListQuerySchema,
  createConversationBodySchema,
  editMessageBodySchema,
  forwardMessagesBodySchema,
  memberListQuerySchema,
  membershipStateBodySchema,
  messageListQuerySchema,
  reactionBodySchema,
  removeReactionQuerySchema,
  searchQuerySchema,
  sendMessageBodySchema,
  updateConversationBodySchema,
} from '../../../web/app/contracts/chat.ts';
import { sessionTokenCheck } from '../socket-sessions.ts';
import { json, noContent, problem, ProblemReply, type Reply } from '../replies.ts';
import type { RouteContext, RouteHandler, ServiceArea } from '../routing.ts';
import type { SessionBook } from '../sessions.ts';
import { readBody } from './auth.ts';
import { CHAT_ATTACHMENT_PREFIX, ChatAttachmentStore } from './chat-attachments.ts';
import { CHAT_AVATAR_PREFIX, ChatAvatarStore } from './chat-avatars.ts';
import { conversationRead, invited, mentionedIds, messageSent, reactionAdded } from './chat-notifications.ts';
import { ChatSocketHub } from './chat-socket.ts';
import { ChatRefusal, ChatStore } from './chat-store.ts';
import { colleagueIdsOf } from './people.ts';

export class ChatService {
  readonly store: ChatStore;
  readonly socket: ChatSocketHub;
  readonly attachments = new ChatAttachmentStore();
  readonly avatars = new ChatAvatarStore();

  constructor(sessions: SessionBook) {
    this.store = new ChatStore(sessions);
    this.socket = new ChatSocketHub(this.store, (frame, userId) => this.attachments.signedFor(frame, userId));
  }
}

const readQuery = <Schema extends z.ZodType>(schema: Schema, url: URL): z.output<Schema> =>
  readBody(schema, Object.fromEntries(url.searchParams));

// Every route runs as the bearer's person, who gets attachment addresses signed for them; a
// refusal of the store becomes its problem.
function route(handle: (context: RouteContext, userId: string, chat: ChatService) => Reply | Promise<Reply>): RouteHandler {
  return async (context) => {
    const { userId } = context.state.sessions.authenticate(context.request.headers.authorization);
    try {
      const reply = await handle(context, userId, context.state.chat);
      return { ...reply, body: context.state.chat.attachments.signedFor(reply.body, userId) };
    } catch (error) {
      if (!(error instanceof ChatRefusal)) throw error;
      const errors = error.pointer ? [{ pointer: error.pointer, detail: error.message }] : undefined;
      return problem(error.code, { detail: error.message, ...(errors ? { errors } : {}) });
    }
  };
}

const id = (context: RouteContext) => context.params.conversationId ?? '';

// What a message may say, sent or edited: a mention addresses a person, so it must name one of
// the sender's organisation, as a mail's recipients must.
function refuseMentionsOfStrangers(context: RouteContext, userId: string, content: string): void {
  const colleagues = colleagueIdsOf(context.state, userId);
  if ([...mentionedIds(content)].every((mentioned) => colleagues.has(mentioned))) return;
  throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/content', detail: 'Mentioned people must belong to the organisation.' }] });
}

export const chatArea: ServiceArea = {
  name: 'chat',
  routes: {
    'GET /v1/chat/conversations': route((context, userId, chat) => {
      const query = readQuery(conversationListQuerySchema, context.url);
      return json(chat.store.listConversations(userId, query.cursor, query.limit));
    }),
    'POST /v1/chat/conversations': route((context, userId, chat) => {
      const body = readBody(createConversationBodySchema, context.body);
      if (body.type === 'direct') return json(chat.store.createDirect(userId, body.userId), 201);
      const conversation = chat.store.createGroup(userId, body);
      invited(context.state, conversation.id, userId, body.memberIds);
      return json(conversation, 201);
    }),
    'POST /v1/chat/me/saved-conversation': route((_context, userId, chat) => json(chat.store.openSaved(userId))),
    'PATCH /v1/chat/conversations/{conversationId}': route((context, userId, chat) =>
      json(chat.store.update(id(context), userId, readBody(updateConversationBodySchema, context.body))),
    ),
    'DELETE /v1/chat/conversations/{conversationId}': route((context, userId, chat) => {
      chat.store.remove(id(context), userId);
      return noContent;
    }),
    'PUT /v1/chat/conversations/{conversationId}/avatar': route(async (context, userId, chat) => {
      const { key, avatarUrl } = await chat.avatars.accept(context.request.headers['content-type'] ?? '', context.rawBody, context.origin);
      try {
        chat.avatars.forgetAddress(chat.store.setAvatar(id(context), userId, avatarUrl));
      } catch (error) {
        chat.avatars.forget(key);
        throw error;
      }
      return json({ avatarUrl });
    }),
    'DELETE /v1/chat/conversations/{conversationId}/avatar': route((context, userId, chat) => {
      chat.avatars.forgetAddress(chat.store.setAvatar(id(context), userId, null));
      return noContent;
    }),
    [`GET ${CHAT_AVATAR_PREFIX}{key}`]: (context) => {
      const picture = context.state.chat.avatars.picture(context.params.key ?? '');
      if (!picture) throw new ProblemReply('NOT_FOUND');
      return { status: 200, body: picture.bytes, contentType: picture.type };
    },
    'DELETE /v1/chat/conversations/{conversationId}/membership': route((context, userId, chat) => {
      chat.store.leave(id(context), userId);
      return noContent;
    }),
    'GET /v1/chat/conversations/{conversationId}/members': route((context, userId, chat) =>
      json(chat.store.members(id(context), userId, readQuery(memberListQuerySchema, context.url).limit)),
    ),
    'POST /v1/chat/conversations/{conversationId}/members': route((context, userId, chat) => {
      const body = readBody(addMemberBodySchema, context.body);
      chat.store.addMember(id(context), userId, body);
      invited(context.state, id(context), userId, [body.userId]);
      return noContent;
    }),
    'DELETE /v1/chat/conversations/{conversationId}/members/{userId}': route((context, userId, chat) => {
      chat.store.removeMember(id(context), userId, context.params.userId ?? '');
      return noContent;
    }),
    'GET /v1/chat/conversations/{conversationId}/pins': route((context, userId, chat) =>
      json(chat.store.pins(id(context), userId, readQuery(memberListQuerySchema, context.url).limit)),
    ),
    'PUT /v1/chat/conversations/{conversationId}/pins/{messageId}': route((context, userId, chat) => {
      chat.store.pin(id(context), context.params.messageId ?? '', userId, true);
      return noContent;
    }),
    'DELETE /v1/chat/conversations/{conversationId}/pins/{messageId}': route((context, userId, chat) => {
      chat.store.pin(id(context), context.params.messageId ?? '', userId, false);
      return noContent;
    }),
    'PATCH /v1/chat/conversations/{conversationId}/state': route((context, userId, chat) => {
      const body = readBody(membershipStateBodySchema, context.body);
      const membership = chat.store.setState(id(context), userId, body);
      if ('lastReadMessageId' in body) conversationRead(context.state, id(context), userId);
      return json(membership);
    }),
    'GET /v1/chat/me/settings': route((_context, userId, chat) => json(chat.store.settings(userId))),
    'GET /v1/chat/conversations/{conversationId}/messages': route((context, userId, chat) => {
      const query = readQuery(messageListQuerySchema, context.url);
      if (query.cursor && !query.direction) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/direction', detail: 'a cursor needs a direction' }] });
      return json(chat.store.messages(id(context), userId, query));
    }),
    'POST /v1/chat/conversations/{conversationId}/messages': route((context, userId, chat) => {
      const { attachmentIds = [], ...body } = readBody(sendMessageBodySchema, context.body);
      refuseMentionsOfStrangers(context, userId, body.content);
      const message = chat.store.send(id(context), userId, body, chat.attachments.claim(userId, attachmentIds));
      chat.attachments.markClaimed(attachmentIds);
      messageSent(context.state, message);
      return json(message, 201);
    }),
    'POST /v1/chat/attachments': route(async (context, userId, chat) =>
      json(await chat.attachments.upload(userId, context.request.headers['content-type'] ?? '', context.rawBody, context.origin), 201),
    ),
    'GET /v1/chat/attachments/{attachmentId}': route((context, userId, chat) => {
      const record = chat.attachments.sentRecord(userId, context.params.attachmentId ?? '', context.origin, (reader, attachmentId) => chat.store.showsAttachment(reader, attachmentId));
      if (!record) throw new ProblemReply('NOT_FOUND');
      return json(record);
    }),
    'DELETE /v1/chat/attachments/{attachmentId}': route((context, userId, chat) => {
      chat.attachments.remove(userId, context.params.attachmentId ?? '');
      return noContent;
    }),
    [`GET ${CHAT_ATTACHMENT_PREFIX}{attachmentId}/{readerId}/{expires}/{signature}`]: (context) => {
      const { attachments, store } = context.state.chat;
      return attachments.download(context.params, context.request, (reader, attachmentId) => store.showsAttachment(reader, attachmentId));
    },
    'POST /v1/chat/conversations/{conversationId}/forwarded-messages': route((context, userId, chat) => {
      const items = chat.store.forward(id(context), userId, readBody(forwardMessagesBodySchema, context.body).sourceIds);
      for (const message of items) messageSent(context.state, message);
      return json({ items }, 201);
    }),
    'PATCH /v1/chat/messages/{messageId}': route((context, userId, chat) => {
      const { content } = readBody(editMessageBodySchema, context.body);
      refuseMentionsOfStrangers(context, userId, content);
      chat.store.edit(context.params.messageId ?? '', userId, content);
      return noContent;
    }),
    'DELETE /v1/chat/messages/{messageId}': route((context, userId, chat) => {
      chat.store.deleteMessage(context.params.messageId ?? '', userId);
      return noContent;
    }),
    'PUT /v1/chat/messages/{messageId}/reaction': route((context, userId, chat) => {
      const { emoji } = readBody(reactionBodySchema, context.body);
      chat.store.react(context.params.messageId ?? '', userId, emoji);
      reactionAdded(context.state, context.params.messageId ?? '', userId, emoji);
      return noContent;
    }),
    'DELETE /v1/chat/messages/{messageId}/reaction': route((context, userId, chat) => {
      chat.store.react(context.params.messageId ?? '', userId, null, readQuery(removeReactionQuerySchema, context.url).expected);
      return noContent;
    }),
    'GET /v1/chat/search': route((context, userId, chat) => {
      const query = readQuery(searchQuerySchema, context.url);
      return json(chat.store.search(userId, query.conversationId, query.q, query.cursor, query.limit));
    }),
  },
  upgrade: (request, socket, head, state) => state.chat.socket.handleUpgrade(request, socket, head, sessionTokenCheck(state.sessions)),
};
