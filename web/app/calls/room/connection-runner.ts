// Connects one room for the credential of the moment. Connections with other credentials never
// overlap the teardown of the one before: each waits for the previous run's chain to settle.
import type { CallRoom } from './call-room';
import { disconnectReasonToExit, type ExitReason } from './disconnect-reason';

export type ConnectionState =
  | { status: 'connecting' }
  | { status: 'connected' }
  | { status: 'failed'; error: unknown }
  | { status: 'closed'; reason: ExitReason };

interface Target {
  credential: string;
  mediaUrl: string;
}

const sameTarget = (a: Target | null, b: Target) => a !== null && a.credential === b.credential && a.mediaUrl === b.mediaUrl;

export class ConnectionRunner {
  readonly #room: CallRoom;
  readonly #onState: (state: ConnectionState) => void;
  #state: ConnectionState = { status: 'connecting' };
  #run = 0;
  #current = 0;
  #last: Target | null = null;
  #chain: Promise<void> = Promise.resolve();

  constructor(room: CallRoom, onState: (state: ConnectionState) => void) {
    this.#room = room;
    this.#onState = onState;
    room.onDisconnected((reason) => {
      if (this.#state.status === 'connected') this.#set({ status: 'closed', reason: disconnectReasonToExit(reason) });
    });
  }

  get state(): ConnectionState {
    return this.#state;
  }

  #set(state: ConnectionState): void {
    this.#state = state;
    this.#onState(state);
  }

  // Returns the end of this run.
  start(target: Target): () => void {
    const run = ++this.#run;
    this.#current = run;
    const previous = this.#last;
    this.#last = target;
    this.#set({ status: 'connecting' });
    const before = sameTarget(previous, target) ? Promise.resolve() : this.#chain;
    const connect = before.then(() => this.#room.connect(target.mediaUrl, target.credential));
    connect.then(
      () => {
        if (this.#current === run) this.#set({ status: 'connected' });
      },
      (error: unknown) => {
        if (this.#current === run) this.#set({ status: 'failed', error });
      },
    );
    return () => {
      if (this.#current === run) this.#current = 0;
      this.#chain = this.#chain
        .then(() => connect.then(() => undefined, () => undefined))
        .then(() => {
          // The same provider set up again at once keeps the open connection.
          if (this.#run > run && sameTarget(this.#last, target)) return;
          return this.#room.disconnect();
        })
        .catch(() => undefined);
    };
  }
}
