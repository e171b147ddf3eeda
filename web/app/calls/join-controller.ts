// Turns call intents into joins. Joins are ordered by attempt number only: the last attempt
// wins and earlier replies are dropped.
import type { createStore } from 'jotai';
import { activeCallAtom, callExitNoticeAtom, callIntentAtom, incomingRingsAtom, type ActiveCall, type CallIntent } from './atoms';
import type { LiveRoomJoin } from './contracts';
import { withoutRingsOfConversation } from './ring-rules';

type Store = ReturnType<typeof createStore>;

export interface JoinDependencies {
  store: Store;
  join(conversationId: string): Promise<LiveRoomJoin>;
  leave(call: ActiveCall): void;
  userId(): string;
  organizationId(): string | null;
  onJoinFailed(error: unknown): void;
}

export function isOutgoingJoin(reply: LiveRoomJoin, intent: CallIntent, userId: string): boolean {
  const { startedBy, participantIds } = reply.liveRoom;
  return startedBy === userId || (!intent.answering && participantIds.every((id) => id === userId));
}

export class JoinController {
  #attempt = 0;
  #joining: string | null = null;
  readonly #deps: JoinDependencies;

  constructor(deps: JoinDependencies) {
    this.#deps = deps;
  }

  // Runs whenever the intent, the person or the organisation changes.
  request(intent: CallIntent | null): void {
    if (!intent) {
      this.#joining = null;
      return;
    }
    if (intent.conversationId === this.#joining) return;
    this.#joining = intent.conversationId;
    const attempt = ++this.#attempt;
    this.#deps.join(intent.conversationId).then(
      (reply) => {
        if (attempt === this.#attempt) this.#joined(intent, reply);
      },
      (error: unknown) => {
        if (attempt === this.#attempt) this.#deps.onJoinFailed(error);
      },
    );
  }

  cancel(): void {
    this.#attempt += 1;
    this.#joining = null;
    this.#deps.store.set(callIntentAtom, null);
  }

  #joined(intent: CallIntent, reply: LiveRoomJoin): void {
    const { store } = this.#deps;
    const previous = store.get(activeCallAtom);
    if (previous && previous.conversationId !== intent.conversationId) this.#deps.leave(previous);
    this.#joining = null;
    if (store.get(callIntentAtom)?.conversationId === intent.conversationId) store.set(callIntentAtom, null);
    store.set(callExitNoticeAtom, null);
    const organizationId = this.#deps.organizationId();
    store.set(activeCallAtom, {
      ...(organizationId ? { organizationId } : {}),
      liveRoomId: reply.liveRoom.id,
      conversationId: intent.conversationId,
      conversationName: intent.conversationName,
      credential: reply.credential,
      mediaUrl: reply.mediaUrl,
      devices: { microphoneEnabled: true, cameraEnabled: false },
      outgoing: isOutgoingJoin(reply, intent, this.#deps.userId()),
    });
    store.set(incomingRingsAtom, withoutRingsOfConversation(store.get(incomingRingsAtom), intent.conversationId));
  }
}
