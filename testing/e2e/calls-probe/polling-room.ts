// A room at the media library's boundary for browser tests, where no media service exists: each
// page reports its microphone and camera to the test service's stand-in and reads the others'
// reports from it, and passes data messages through it. Local tracks come from the browser's own
// (fake) devices; other people's cameras are stand-in pictures.
import { EMPTY_SNAPSHOT, type CallParticipant, type CallRoom, type CallTrack, type DataMessage, type MediaKind, type RoomSnapshot } from '../../../web/app/calls/room/call-room.ts';
import { remoteCameraTrack } from './remote-camera.ts';

const POLL_MS = 200;

interface Reported {
  identity: string;
  microphoneEnabled: boolean;
  cameraEnabled: boolean;
  attributes: Record<string, string>;
}

interface RelayedData {
  sender: string;
  topic: string;
  payload: string;
}

const toBase64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));
const fromBase64 = (text: string) => Uint8Array.from(atob(text), (char) => char.charCodeAt(0));

function localTrack(stream: MediaStream, source: CallTrack['source']): CallTrack {
  return {
    id: `local-${source}-${stream.id}`,
    source,
    muted: false,
    attachable: true,
    attach: (element) => void (element.srcObject = stream),
    detach: (element) => void (element.srcObject = null),
  };
}

export class PollingRoom implements CallRoom {
  #address = '';
  #credential = '';
  #identity = '';
  #timer: ReturnType<typeof setInterval> | null = null;
  #remote: Reported[] = [];
  #attributes: Record<string, string> = {};
  // Bumped as a local attribute change starts and as it lands, so that a read sent before it has
  // landed cannot undo it.
  #attributesVersion = 0;
  #attributesLanding = 0;
  #cursor: number | null = null;
  readonly #data = new Set<(message: DataMessage) => void>();
  #microphone: MediaStream | null = null;
  #camera: MediaStream | null = null;
  #devices: Partial<Record<MediaKind, string>> = {};
  #snapshot: RoomSnapshot = EMPTY_SNAPSHOT;
  readonly #remoteCameras = new Map<string, ReturnType<typeof remoteCameraTrack>>();
  readonly #listeners = new Set<() => void>();
  readonly #disconnected = new Set<(reason: string | undefined) => void>();

  #connecting: Promise<void> | null = null;

  // As the library's room does, a second connect while connected is the same connection.
  connect(url: string, token: string): Promise<void> {
    this.#connecting ??= this.#open(url, token);
    return this.#connecting;
  }

  async #open(url: string, token: string): Promise<void> {
    this.#address = url;
    this.#credential = token;
    await this.#poll();
    await this.#publish();
    this.#timer = setInterval(() => void this.#poll().catch(() => undefined), POLL_MS);
  }

  async disconnect(): Promise<void> {
    await this.#connecting?.catch(() => undefined);
    this.#connecting = null;
    if (this.#timer) clearInterval(this.#timer);
    this.#timer = null;
    for (const stream of [this.#microphone, this.#camera]) stream?.getTracks().forEach((track) => track.stop());
    this.#microphone = null;
    this.#camera = null;
    this.#stopRemoteCameras(new Set());
    for (const listener of this.#disconnected) listener('CLIENT_INITIATED');
  }

  async #request(method: 'GET' | 'PUT' | 'POST', body?: unknown, path = ''): Promise<Response> {
    const response = await fetch(`${this.#address}${path}`, {
      method,
      headers: { Authorization: `Bearer ${this.#credential}`, 'Content-Type': 'application/json' },
      ...(body ? { body: JSON.stringify(body) } : {}),
    });
    if (!response.ok) throw new Error(`media room answered ${response.status}`);
    return response;
  }

  async #publish(): Promise<void> {
    await this.#request('PUT', { microphoneEnabled: this.#microphone !== null, cameraEnabled: this.#camera !== null, attributes: this.#attributes });
    this.#changed();
  }

  #polling = false;

  // One read at a time: two reads from one cursor would deliver the same messages twice.
  async #poll(): Promise<void> {
    if (this.#polling) return;
    this.#polling = true;
    try {
      await this.#read();
    } finally {
      this.#polling = false;
    }
  }

  async #read(): Promise<void> {
    const query = this.#cursor === null ? '' : `?after=${this.#cursor}`;
    const versionAsked = this.#attributesVersion;
    const answer = (await (await this.#request('GET', undefined, query)).json()) as { identity: string; participants: Reported[]; data: RelayedData[]; cursor: number };
    this.#identity = answer.identity;
    this.#cursor = answer.cursor;
    for (const message of answer.data) {
      for (const listener of this.#data) listener({ payload: fromBase64(message.payload), topic: message.topic, sender: message.sender });
    }
    // The service may change this page's own attributes too (a moderator lowering its hand).
    const own = answer.participants.find((participant) => participant.identity === this.#identity);
    const ownChanged =
      own !== undefined && versionAsked === this.#attributesVersion && this.#attributesLanding === 0 && JSON.stringify(own.attributes) !== JSON.stringify(this.#attributes);
    if (ownChanged) this.#attributes = { ...own.attributes };
    const remote = answer.participants.filter((participant) => participant.identity !== this.#identity);
    if (!ownChanged && JSON.stringify(remote) === JSON.stringify(this.#remote)) return;
    this.#remote = remote;
    this.#changed();
  }

  #remoteCamera(identity: string): CallTrack {
    let camera = this.#remoteCameras.get(identity);
    if (!camera) {
      camera = remoteCameraTrack(identity);
      this.#remoteCameras.set(identity, camera);
    }
    return camera.track;
  }

  #stopRemoteCameras(kept: Set<string>): void {
    for (const [identity, camera] of this.#remoteCameras) {
      if (kept.has(identity)) continue;
      camera.stop();
      this.#remoteCameras.delete(identity);
    }
  }

  #changed(): void {
    const local: CallParticipant = {
      identity: this.#identity,
      isLocal: true,
      microphoneEnabled: this.#microphone !== null,
      camera: this.#camera ? localTrack(this.#camera, 'camera') : null,
      screenShare: null,
      audio: [],
      attributes: this.#attributes,
    };
    const others = this.#remote.map<CallParticipant>((reported) => ({
      identity: reported.identity,
      isLocal: false,
      microphoneEnabled: reported.microphoneEnabled,
      camera: reported.cameraEnabled ? this.#remoteCamera(reported.identity) : null,
      screenShare: null,
      audio: [],
      attributes: reported.attributes,
    }));
    this.#stopRemoteCameras(new Set(this.#remote.filter((reported) => reported.cameraEnabled).map((reported) => reported.identity)));
    this.#snapshot = { participants: [local, ...others], activeSpeakers: [], activeDevices: { ...this.#devices } };
    for (const listener of this.#listeners) listener();
  }

  snapshot(): RoomSnapshot {
    return this.#snapshot;
  }

  subscribe(onChange: () => void): () => void {
    this.#listeners.add(onChange);
    return () => this.#listeners.delete(onChange);
  }

  onDisconnected(listener: (reason: string | undefined) => void): () => void {
    this.#disconnected.add(listener);
    return () => this.#disconnected.delete(listener);
  }

  async #capture(kind: 'audio' | 'video', deviceId?: string, exact = true): Promise<MediaStream> {
    const constraint = deviceId ? { deviceId: exact ? { exact: deviceId } : deviceId } : true;
    const stream = await navigator.mediaDevices.getUserMedia(kind === 'audio' ? { audio: constraint } : { video: constraint });
    const id = stream.getTracks()[0]?.getSettings().deviceId;
    if (id) this.#devices[kind === 'audio' ? 'audioinput' : 'videoinput'] = id;
    return stream;
  }

  async setMicrophoneEnabled(enabled: boolean): Promise<void> {
    if (enabled && !this.#microphone) this.#microphone = await this.#capture('audio', this.#devices.audioinput);
    if (!enabled && this.#microphone) {
      this.#microphone.getTracks().forEach((track) => track.stop());
      this.#microphone = null;
    }
    await this.#publish();
  }

  async setCameraEnabled(enabled: boolean): Promise<void> {
    if (enabled && !this.#camera) this.#camera = await this.#capture('video', this.#devices.videoinput);
    if (!enabled && this.#camera) {
      this.#camera.getTracks().forEach((track) => track.stop());
      this.#camera = null;
    }
    await this.#publish();
  }

  async setScreenShareEnabled(): Promise<void> {
    throw new DOMException('no screen in this room', 'NotSupportedError');
  }

  async switchActiveDevice(kind: MediaKind, deviceId: string, exact: boolean): Promise<void> {
    if (kind === 'audiooutput') throw new DOMException('no output choice here', 'NotSupportedError');
    const audio = kind === 'audioinput';
    const running = audio ? this.#microphone : this.#camera;
    if (!running) {
      this.#devices[kind] = deviceId;
      return this.#changed();
    }
    const replacement = await this.#capture(audio ? 'audio' : 'video', deviceId, exact);
    running.getTracks().forEach((track) => track.stop());
    if (audio) this.#microphone = replacement;
    else this.#camera = replacement;
    this.#changed();
  }

  async setLocalAttributes(attributes: Record<string, string>): Promise<void> {
    this.#attributes = { ...this.#attributes, ...attributes };
    this.#attributesVersion += 1;
    this.#attributesLanding += 1;
    try {
      await this.#publish();
    } finally {
      this.#attributesLanding -= 1;
      this.#attributesVersion += 1;
    }
  }

  async publishData(payload: Uint8Array, { topic }: { topic: string; reliable: boolean }): Promise<void> {
    await this.#request('POST', { topic, payload: toBase64(payload) }, '/data');
  }

  onData(listener: (message: DataMessage) => void): () => void {
    this.#data.add(listener);
    return () => this.#data.delete(listener);
  }
}
