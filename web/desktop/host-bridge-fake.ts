// An in-memory desktop host for unit tests: commands answer from a table, every call is
// recorded, and the next call can be made to fail.
import type { HostBridge, HostEvent } from './host-bridge';

type CommandHandler = (args: Record<string, unknown> | undefined) => unknown;

export interface FakeHostBridge extends HostBridge {
  calls: { command: string; args: Record<string, unknown> | undefined }[];
  emitted: { label: string | null; event: string; payload: unknown }[];
  commands: Map<string, CommandHandler>;
  // The next invoke or emit rejects with this text.
  failNext(text: string): void;
  deliver(event: string, payload: unknown, source: string | null): void;
}

export function createFakeHostBridge(commands: Record<string, CommandHandler> = {}): FakeHostBridge {
  let failure: string | null = null;
  let nextListener = 1;
  const listeners = new Map<number, { event: string; handler: (event: HostEvent) => void }>();
  const takeFailure = () => {
    const text = failure;
    failure = null;
    return text;
  };
  const bridge: FakeHostBridge = {
    calls: [],
    emitted: [],
    commands: new Map(Object.entries(commands)),
    failNext(text) {
      failure = text;
    },
    async invoke(command, args) {
      bridge.calls.push({ command, args });
      const failed = takeFailure();
      if (failed !== null) throw failed;
      const handler = bridge.commands.get(command);
      if (!handler) throw `command ${command} not found`;
      return handler(args);
    },
    async listen(event, handler) {
      const id = nextListener++;
      listeners.set(id, { event, handler });
      return id;
    },
    async unlisten(_event, id) {
      listeners.delete(id);
    },
    async emit(event, payload) {
      const failed = takeFailure();
      if (failed !== null) throw failed;
      bridge.emitted.push({ label: null, event, payload });
    },
    async emitTo(label, event, payload) {
      const failed = takeFailure();
      if (failed !== null) throw failed;
      bridge.emitted.push({ label, event, payload });
    },
    deliver(event, payload, source) {
      for (const listener of listeners.values()) {
        if (listener.event === event) listener.handler({ event, payload, source });
      }
    },
  };
  return bridge;
}
