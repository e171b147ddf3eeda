// A room for unit tests: it records what the session asks and lets the test play the media
// service's part (connect answers, disconnects, device failures).
import { EMPTY_SNAPSHOT, type CallRoom, type DataMessage, type MediaKind, type RoomSnapshot } from './call-room';

export class TestRoom implements CallRoom {
  readonly calls: string[] = [];
  #snapshot: RoomSnapshot = EMPTY_SNAPSHOT;
  readonly #listeners = new Set<() => void>();
  readonly #disconnected = new Set<(reason: string | undefined) => void>();
  readonly #data = new Set<(message: DataMessage) => void>();
  readonly published: { payload: Uint8Array; topic: string; reliable: boolean }[] = [];
  connectAnswers: (() => Promise<void>)[] = [];
  // Answers to switchActiveDevice calls, in order; a missing one succeeds.
  switchAnswers: (Error | null)[] = [];

  async connect(url: string, token: string): Promise<void> {
    this.calls.push(`connect ${url} ${token}`);
    const answer = this.connectAnswers.shift();
    if (answer) await answer();
  }

  async disconnect(): Promise<void> {
    this.calls.push('disconnect');
  }

  snapshot(): RoomSnapshot {
    return this.#snapshot;
  }

  setSnapshot(snapshot: Partial<RoomSnapshot>): void {
    this.#snapshot = { ...this.#snapshot, ...snapshot };
    for (const listener of this.#listeners) listener();
  }

  subscribe(onChange: () => void): () => void {
    this.#listeners.add(onChange);
    return () => this.#listeners.delete(onChange);
  }

  onDisconnected(listener: (reason: string | undefined) => void): () => void {
    this.#disconnected.add(listener);
    return () => this.#disconnected.delete(listener);
  }

  dropConnection(reason: string | undefined): void {
    for (const listener of this.#disconnected) listener(reason);
  }

  async setMicrophoneEnabled(enabled: boolean): Promise<void> {
    this.calls.push(`microphone ${enabled}`);
  }

  async setCameraEnabled(enabled: boolean): Promise<void> {
    this.calls.push(`camera ${enabled}`);
  }

  async setScreenShareEnabled(enabled: boolean): Promise<void> {
    this.calls.push(`screen ${enabled}`);
  }

  async switchActiveDevice(kind: MediaKind, deviceId: string, exact: boolean): Promise<void> {
    this.calls.push(`switch ${kind} ${deviceId}${exact ? ' exact' : ''}`);
    const answer = this.switchAnswers.shift();
    if (answer) throw answer;
    this.#snapshot = { ...this.#snapshot, activeDevices: { ...this.#snapshot.activeDevices, [kind]: deviceId } };
  }

  async setLocalAttributes(attributes: Record<string, string>): Promise<void> {
    this.calls.push(`attributes ${JSON.stringify(attributes)}`);
    this.setSnapshot({
      participants: this.#snapshot.participants.map((participant) =>
        participant.isLocal ? { ...participant, attributes: { ...participant.attributes, ...attributes } } : participant,
      ),
    });
  }

  async publishData(payload: Uint8Array, options: { topic: string; reliable: boolean }): Promise<void> {
    this.published.push({ payload, ...options });
  }

  onData(listener: (message: DataMessage) => void): () => void {
    this.#data.add(listener);
    return () => this.#data.delete(listener);
  }

  receiveData(message: DataMessage): void {
    for (const listener of this.#data) listener(message);
  }
}
