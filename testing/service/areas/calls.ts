// Calls of the test service: the live room of each conversation, joins with a credential for the
// media room, leaves, and rings with their progress on the chat socket. There is no media
// service here: `/test-media/room` keeps, per room (named by the credential), what each
// participant's room reports of itself (its publications and attributes), relays data messages to
// everybody and signals from one participant to another, so that the browsers of a test connect
// to each other directly and carry their media themselves. As a media service does, the room drops
// a participant whose connection lapses (or who never connects) and tells the service they left.
import { randomBytes, randomUUID } from 'node:crypto';
import { z } from 'zod';
import { lowerHandBodySchema, type LiveRoomJoin } from '../../../web/app/calls/contracts.ts';
import type { LiveRoom } from '../../../web/app/contracts/chat-socket.ts';
import { json, noContent, problem, type Reply } from '../replies.ts';
import type { RouteContext, RouteHandler, ServiceArea } from '../routing.ts';
import { readBody } from './auth.ts';
import type { ServiceState } from '../state.ts';
import { ringNotices } from './call-notifications.ts';
import type { ChatService } from './chat.ts';

export const DEFAULT_RING_SECONDS = 30;
// How long a participant's media room may stay silent (or a joined person stay away) before the
// media room takes them for gone.
export const DEFAULT_MEDIA_LAPSE_SECONDS = 30;
const LAPSE_CHECK_MS = 1000;
export const TEST_MEDIA_PATH = '/test-media/room';

interface StoredRoom {
  id: string;
  conversationId: string;
  startedBy: string;
  startedAt: string;
  participants: Set<string>;
  removed: Set<string>;
  // Callee → the time its ring ends.
  rings: Map<string, ReturnType<typeof setTimeout>>;
  media: Map<string, MediaState>;
  // Participant → when their media room last reached the service (their join, until it connects).
  seen: Map<string, number>;
  lapseCheck: ReturnType<typeof setInterval>;
  data: MediaData[];
}

const publicationSchema = z.object({ sid: z.string().max(128), source: z.enum(['microphone', 'camera', 'screen_share']), muted: z.boolean() });
const mediaStateSchema = z.object({
  // One per connection of the participant's room: signals name the connection they belong to.
  session: z.string().min(1).max(64),
  publications: z.array(publicationSchema).max(8),
  attributes: z.record(z.string(), z.string()).optional(),
});
type MediaState = { session: string; publications: z.output<typeof publicationSchema>[]; attributes: Record<string, string> };
const mediaDataSchema = z.object({ topic: z.string().max(64), payload: z.base64().max(4096) });
// Session descriptions and connection candidates, opaque to the service.
const mediaSignalSchema = z.object({ to: z.string().max(128), payload: z.string().max(65_536) });
interface MediaData {
  seq: number;
  sender: string;
  // Present for a signal, which only its addressee reads.
  to?: string;
  topic: string;
  payload: string;
}
// What the stand-in keeps of data messages and signals: enough for every poller to have read them.
const KEPT_DATA_MESSAGES = 200;

// What the service tells people of rings beyond the chat socket (their notification streams).
export interface RingNotices {
  rang(room: { id: string; conversationId: string; startedBy: string }, callee: string, expiresAt: string): void;
  ended(room: { id: string; conversationId: string; startedBy: string }, callee: string, state: 'answered' | 'declined' | 'missed' | 'cancelled'): void;
}

export class CallService {
  readonly #chat: ChatService;
  ringNotices: RingNotices | null = null;
  readonly #rooms = new Map<string, StoredRoom>();
  readonly #credentials = new Map<string, { roomId: string; userId: string }>();
  ringSeconds = DEFAULT_RING_SECONDS;
  mediaLapseSeconds = DEFAULT_MEDIA_LAPSE_SECONDS;

  constructor(chat: ChatService) {
    this.#chat = chat;
  }

  #tell(userIds: Iterable<string>, frame: Parameters<ChatService['socket']['deliver']>[1]): void {
    this.#chat.socket.deliver(userIds, frame);
  }

  #record(room: StoredRoom): LiveRoom {
    return { id: room.id, conversationId: room.conversationId, startedBy: room.startedBy, startedAt: room.startedAt, participantIds: [...room.participants] };
  }

  roomOf(conversationId: string): StoredRoom | undefined {
    return [...this.#rooms.values()].find((room) => room.conversationId === conversationId);
  }

  read(conversationId: string, userId: string): LiveRoom | null {
    this.#requireMember(conversationId, userId);
    const room = this.roomOf(conversationId);
    return room ? this.#record(room) : null;
  }

  #requireMember(conversationId: string, userId: string): void {
    if (!this.#chat.store.isMember(conversationId, userId)) throw problemOf('NOT_FOUND', 'no such conversation');
  }

  join(conversationId: string, userId: string, origin: string): LiveRoomJoin {
    this.#requireMember(conversationId, userId);
    const members = this.#chat.store.memberIds(conversationId);
    let room = this.roomOf(conversationId);
    if (room?.removed.has(userId)) throw problemOf('FORBIDDEN', 'removed from this call');
    if (!room) {
      room = this.#open(conversationId, userId);
      this.#tell(members, { event: 'liveRoomStarted', data: { conversationId, liveRoom: this.#record(room) } });
      for (const callee of members) if (callee !== userId) this.#ring(room, callee);
    } else if (!room.participants.has(userId)) {
      room.participants.add(userId);
      this.#endRing(room, userId, 'answered');
      this.#tell(members, { event: 'liveRoomParticipantJoined', data: { liveRoomId: room.id, conversationId, userId } });
    }
    room.seen.set(userId, Date.now());
    const credential = randomBytes(24).toString('base64url');
    this.#credentials.set(credential, { roomId: room.id, userId });
    return { liveRoom: this.#record(room), credential, mediaUrl: `${origin}${TEST_MEDIA_PATH}` };
  }

  #open(conversationId: string, userId: string): StoredRoom {
    const id = randomUUID();
    const lapseCheck = setInterval(() => this.#dropLapsed(id), LAPSE_CHECK_MS);
    // A room left running must not keep a finished test's process alive.
    lapseCheck.unref();
    const room: StoredRoom = { id, conversationId, startedBy: userId, startedAt: new Date().toISOString(), participants: new Set([userId]), removed: new Set(), rings: new Map(), media: new Map(), seen: new Map(), lapseCheck, data: [] };
    this.#rooms.set(id, room);
    return room;
  }

  // A tab closed or crashed sends no leave: its media room simply stops reaching the service.
  #dropLapsed(roomId: string): void {
    const room = this.#rooms.get(roomId);
    if (!room) return;
    const limit = Date.now() - this.mediaLapseSeconds * 1000;
    for (const [userId, seen] of room.seen) if (seen < limit) this.#depart(room, userId);
  }

  #ring(room: StoredRoom, callee: string): void {
    const expiresAt = new Date(Date.now() + this.ringSeconds * 1000).toISOString();
    const timer = setTimeout(() => this.#endRing(room, callee, 'missed'), this.ringSeconds * 1000);
    // A ring left running must not keep a finished test's process alive.
    timer.unref();
    room.rings.set(callee, timer);
    this.ringNotices?.rang(room, callee, expiresAt);
    this.#tell([callee], { event: 'ringStarted', data: { liveRoomId: room.id, conversationId: room.conversationId, fromUserId: room.startedBy, expiresAt } });
    this.#tell([room.startedBy], { event: 'ringProgress', data: { liveRoomId: room.id, userId: callee, state: 'ringing' } });
  }

  #endRing(room: StoredRoom, callee: string, state: 'answered' | 'declined' | 'missed'): boolean {
    const timer = room.rings.get(callee);
    if (timer === undefined) return false;
    clearTimeout(timer);
    room.rings.delete(callee);
    this.ringNotices?.ended(room, callee, state);
    const reason = state === 'missed' ? 'expired' : state;
    this.#tell([callee], { event: 'ringCancelled', data: { liveRoomId: room.id, reason } });
    this.#tell([room.startedBy], { event: 'ringProgress', data: { liveRoomId: room.id, userId: callee, state } });
    return true;
  }

  #room(roomId: string, userId: string): StoredRoom {
    const room = this.#rooms.get(roomId);
    if (!room || !this.#chat.store.isMember(room.conversationId, userId)) throw problemOf('NOT_FOUND', 'no such call');
    return room;
  }

  leave(roomId: string, userId: string): void {
    const room = this.#room(roomId, userId);
    if (!room.participants.has(userId)) throw problemOf('NOT_FOUND', 'not in this call');
    this.#depart(room, userId);
  }

  #depart(room: StoredRoom, userId: string): void {
    room.participants.delete(userId);
    room.media.delete(userId);
    room.seen.delete(userId);
    const members = this.#chat.store.memberIds(room.conversationId);
    this.#tell(members, { event: 'liveRoomParticipantLeft', data: { liveRoomId: room.id, conversationId: room.conversationId, userId } });
    if (room.participants.size === 0) this.#end(room, members);
  }

  #end(room: StoredRoom, members: string[]): void {
    for (const [callee, timer] of room.rings) {
      clearTimeout(timer);
      this.ringNotices?.ended(room, callee, 'cancelled');
      this.#tell([callee], { event: 'ringCancelled', data: { liveRoomId: room.id, reason: 'cancelled' } });
    }
    room.rings.clear();
    clearInterval(room.lapseCheck);
    this.#rooms.delete(room.id);
    for (const [credential, owner] of this.#credentials) if (owner.roomId === room.id) this.#credentials.delete(credential);
    this.#tell(members, { event: 'liveRoomEnded', data: { liveRoomId: room.id, conversationId: room.conversationId, endedAt: new Date().toISOString() } });
  }

  decline(roomId: string, userId: string): void {
    const room = this.#room(roomId, userId);
    if (!this.#endRing(room, userId, 'declined')) throw problemOf('NOT_FOUND', 'no ring for you in this call');
  }

  // As the media service does on the moderator's behalf: the hand attribute becomes empty.
  lowerHand(roomId: string, userId: string, target: string): void {
    const room = this.#room(roomId, userId);
    if (this.#roleOf(room.conversationId, userId) !== 'admin') throw problemOf('FORBIDDEN', 'only an administrator may lower hands');
    if (!room.participants.has(target)) throw problemOf('NOT_FOUND', 'not in this call');
    const state = room.media.get(target);
    if (state) state.attributes = { ...state.attributes, hand: '' };
  }

  #roleOf(conversationId: string, userId: string): string | undefined {
    return this.#chat.store.members(conversationId, userId, 100).items.find((member) => member.userId === userId)?.role;
  }

  // --- the stand-in for the media room ----------------------------------------------------------

  #mediaRoom(authorization: string | undefined): { room: StoredRoom; userId: string } {
    const credential = /^Bearer (.+)$/.exec(authorization ?? '')?.[1] ?? '';
    const owner = this.#credentials.get(credential);
    const room = owner ? this.#rooms.get(owner.roomId) : undefined;
    // Membership is judged now, not when the credential was handed out: a person removed from
    // the conversation (or whose conversation went) is out of its call too.
    if (owner && room && !this.#chat.store.isMember(room.conversationId, owner.userId)) {
      this.#credentials.delete(credential);
      if (room.participants.has(owner.userId)) this.#depart(room, owner.userId);
      throw problemOf('UNAUTHENTICATED', 'no such media room credential');
    }
    if (!owner || !room || !room.participants.has(owner.userId)) throw problemOf('UNAUTHENTICATED', 'no such media room credential');
    room.seen.set(owner.userId, Date.now());
    return { room, userId: owner.userId };
  }

  publishMedia(authorization: string | undefined, state: z.output<typeof mediaStateSchema>): void {
    const { room, userId } = this.#mediaRoom(authorization);
    const attributes = { ...room.media.get(userId)?.attributes, ...state.attributes };
    room.media.set(userId, { session: state.session, publications: state.publications, attributes });
  }

  publishData(authorization: string | undefined, message: z.output<typeof mediaDataSchema>): void {
    const { room, userId } = this.#mediaRoom(authorization);
    this.#keep(room, { sender: userId, ...message });
  }

  signal(authorization: string | undefined, message: z.output<typeof mediaSignalSchema>): void {
    const { room, userId } = this.#mediaRoom(authorization);
    if (!room.media.has(message.to)) throw problemOf('NOT_FOUND', 'no such participant in the media room');
    this.#keep(room, { sender: userId, to: message.to, topic: 'signal', payload: message.payload });
  }

  #keep(room: StoredRoom, message: Omit<MediaData, 'seq'>): void {
    const seq = (room.data.at(-1)?.seq ?? 0) + 1;
    room.data = [...room.data, { seq, ...message }].slice(-KEPT_DATA_MESSAGES);
  }

  // Data messages and signals for the reader after `after` (none for a first read), never its own.
  mediaParticipants(authorization: string | undefined, after: number | null) {
    const { room, userId } = this.#mediaRoom(authorization);
    const cursor = room.data.at(-1)?.seq ?? 0;
    const unread = after === null ? [] : room.data.filter((message) => message.seq > after && message.sender !== userId);
    const data = unread.filter((message) => message.to === undefined).map(({ seq, sender, topic, payload }) => ({ seq, sender, topic, payload }));
    const signals = unread.filter((message) => message.to === userId).map(({ sender, payload }) => ({ sender, payload }));
    return { identity: userId, participants: [...room.media].map(([identity, state]) => ({ identity, ...state })), data, signals, cursor };
  }
}

class CallProblem extends Error {
  constructor(readonly reply: Reply) {
    super('call problem');
  }
}

const problemOf = (code: Parameters<typeof problem>[0], detail: string) => new CallProblem(problem(code, { detail }));

const services = new WeakMap<ChatService, CallService>();

// One call service per chat service, so that a test reaches it through `service.chat`.
export function callServiceOf(chat: ChatService): CallService {
  let calls = services.get(chat);
  if (!calls) {
    calls = new CallService(chat);
    services.set(chat, calls);
  }
  return calls;
}

// The call service of a request, telling the notification streams of its rings.
function callsOf(state: ServiceState): CallService {
  const calls = callServiceOf(state.chat);
  calls.ringNotices ??= ringNotices(state);
  return calls;
}

function route(handle: (context: RouteContext, userId: string, calls: CallService) => Reply): RouteHandler {
  return (context) => {
    const { userId } = context.state.sessions.authenticate(context.request.headers.authorization);
    try {
      return handle(context, userId, callsOf(context.state));
    } catch (error) {
      if (error instanceof CallProblem) return error.reply;
      throw error;
    }
  };
}

function media(handle: (context: RouteContext, calls: CallService) => Reply): RouteHandler {
  return (context) => {
    try {
      return handle(context, callsOf(context.state));
    } catch (error) {
      if (error instanceof CallProblem) return error.reply;
      throw error;
    }
  };
}

export const callsArea: ServiceArea = {
  name: 'calls',
  routes: {
    'POST /v1/chat/conversations/{conversationId}/live-room': route((context, userId, calls) =>
      json(calls.join(context.params.conversationId!, userId, context.origin)),
    ),
    'GET /v1/chat/conversations/{conversationId}/live-room': route((context, userId, calls) => json(calls.read(context.params.conversationId!, userId))),
    'DELETE /v1/chat/live-rooms/{liveRoomId}/participants/me': route((context, userId, calls) => {
      calls.leave(context.params.liveRoomId!, userId);
      return noContent;
    }),
    'DELETE /v1/chat/live-rooms/{liveRoomId}/rings/me': route((context, userId, calls) => {
      calls.decline(context.params.liveRoomId!, userId);
      return noContent;
    }),
    'POST /v1/chat/live-rooms/{liveRoomId}/hands/lower': route((context, userId, calls) => {
      const { userId: target } = readBody(lowerHandBodySchema, context.body);
      calls.lowerHand(context.params.liveRoomId!, userId, target);
      return noContent;
    }),
    [`GET ${TEST_MEDIA_PATH}`]: media((context, calls) => {
      const after = context.url.searchParams.get('after');
      return json(calls.mediaParticipants(context.request.headers.authorization, after === null ? null : Number(after) || 0));
    }),
    [`POST ${TEST_MEDIA_PATH}/data`]: media((context, calls) => {
      calls.publishData(context.request.headers.authorization, readBody(mediaDataSchema, context.body));
      return noContent;
    }),
    [`POST ${TEST_MEDIA_PATH}/signal`]: media((context, calls) => {
      calls.signal(context.request.headers.authorization, readBody(mediaSignalSchema, context.body));
      return noContent;
    }),
    [`PUT ${TEST_MEDIA_PATH}`]: media((context, calls) => {
      calls.publishMedia(context.request.headers.authorization, readBody(mediaStateSchema, context.body));
      return noContent;
    }),
  },
};
