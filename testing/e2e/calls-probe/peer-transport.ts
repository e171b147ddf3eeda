// What stands in for the media service in the browser tests: each page reports its publications
// and attributes to the test service's `/test-media/room`, reads everybody else's from it, and
// connects to every other page directly (one peer connection per pair, signalled through the
// service) to send its microphone, camera and screen and receive theirs. Speaking is read from the
// audio levels. Data messages pass through the service.
// Where the engine cannot carry media between pages (the desktop client's engine here has no
// peer-to-peer media), `pictures` mode opens no connections and shows other people's cameras as
// pictures of one colour each.
import { createAudioAnalyser, LocalAudioTrack, LocalVideoTrack, RemoteAudioTrack, RemoteVideoTrack, Track } from 'livekit-client';
import type { PublicationInfo, StandInRoom, StandInSource, StandInTrack, StandInTransport } from '../../../web/app/calls/room/stand-in-room.ts';
import { remoteCameraTrack } from './remote-camera.ts';

const POLL_MS = 200;
const LEVEL_MS = 250;
// Audio levels (0 to 1) above this count as speech; a speaker stays one for a moment after the
// last loud sample, as the media service's speaker detection does.
const SPEAKING_LEVEL = 0.02;
const SPEAKING_HOLD_MS = 1200;
// One transceiver per source in this order on every connection, so that each side knows what a
// received track carries without renegotiating.
const SOURCES: StandInSource[] = [Track.Source.Microphone, Track.Source.Camera, Track.Source.ScreenShare];
// The fake screen changes little; fewer frames spare the machine that runs every browser of a test.
const SCREEN_FRAME_RATE = 5;

interface Reported {
  identity: string;
  session: string;
  publications: PublicationInfo[];
  attributes: Record<string, string>;
}

interface Answer {
  identity: string;
  participants: Reported[];
  data: { sender: string; topic: string; payload: string }[];
  signals: { sender: string; payload: string }[];
  cursor: number;
}

interface Signal {
  from: string;
  to: string;
  description?: RTCSessionDescriptionInit;
  candidate?: RTCIceCandidateInit;
}

interface Peer {
  identity: string;
  session: string;
  connection: RTCPeerConnection;
  transceivers: RTCRtpTransceiver[];
  tracks: Map<StandInSource, StandInTrack>;
  described: boolean;
  candidates: RTCIceCandidateInit[];
}

const toBase64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));
const fromBase64 = (text: string) => Uint8Array.from(atob(text), (char) => char.charCodeAt(0));

export class PeerTransport implements StandInTransport {
  room: StandInRoom | null = null;
  readonly #media: 'peers' | 'pictures';
  readonly #pictures = new Map<string, { track: StandInTrack; stop(): void }>();
  #address = '';
  #credential = '';
  #identity = '';
  readonly #session = crypto.randomUUID();
  #cursor: number | null = null;
  #timers: ReturnType<typeof setInterval>[] = [];
  #polling = false;
  #measuring = false;
  readonly #peers = new Map<string, Peer>();
  readonly #sending = new Map<StandInSource, MediaStreamTrack>();
  #localLevel: { track: MediaStreamTrack; volume: () => number; cleanup: () => Promise<void> } | null = null;
  readonly #loudAt = new Map<string, number>();
  // Bumped as a local report starts and as it lands, so that a read sent before it landed cannot
  // undo the attributes it carries.
  #reportVersion = 0;
  #reportsLanding = 0;

  constructor(media: 'peers' | 'pictures' = 'peers') {
    this.#media = media;
  }

  async open(url: string, token: string): Promise<string> {
    this.#address = url;
    this.#credential = token;
    await this.#poll();
    this.#timers = [
      setInterval(() => void this.#poll().catch(() => undefined), POLL_MS),
      setInterval(() => void this.#measure(), LEVEL_MS),
    ];
    return this.#identity;
  }

  async close(): Promise<void> {
    for (const timer of this.#timers) clearInterval(timer);
    this.#timers = [];
    for (const peer of this.#peers.values()) peer.connection.close();
    this.#peers.clear();
    for (const picture of this.#pictures.values()) picture.stop();
    this.#pictures.clear();
    await this.#localLevel?.cleanup();
    this.#localLevel = null;
  }

  async #request(method: 'GET' | 'PUT' | 'POST', path: string, body?: unknown): Promise<Response> {
    const response = await fetch(`${this.#address}${path}`, {
      method,
      headers: { Authorization: `Bearer ${this.#credential}`, 'Content-Type': 'application/json' },
      ...(body ? { body: JSON.stringify(body) } : {}),
    });
    if (!response.ok) throw new Error(`media room answered ${response.status}`);
    return response;
  }

  async capture(source: StandInSource, deviceId: string | undefined, exact: boolean): Promise<{ track: StandInTrack; deviceId: string | undefined }> {
    if (source === Track.Source.ScreenShare) {
      const [screen] = (await navigator.mediaDevices.getDisplayMedia({ video: { frameRate: SCREEN_FRAME_RATE } })).getVideoTracks();
      return { track: new LocalVideoTrack(screen!, undefined, true), deviceId: undefined };
    }
    const constraint = deviceId ? { deviceId: exact ? { exact: deviceId } : deviceId } : true;
    const audio = source === Track.Source.Microphone;
    const [captured] = (await navigator.mediaDevices.getUserMedia(audio ? { audio: constraint } : { video: constraint })).getTracks();
    const track = audio ? new LocalAudioTrack(captured!, undefined, true) : new LocalVideoTrack(captured!, undefined, true);
    return { track, deviceId: captured!.getSettings().deviceId };
  }

  async localChanged(publications: PublicationInfo[], attributes: Record<string, string>): Promise<void> {
    this.#reportVersion += 1;
    this.#reportsLanding += 1;
    try {
      await this.#request('PUT', '', { session: this.#session, publications, attributes });
    } finally {
      this.#reportsLanding -= 1;
      this.#reportVersion += 1;
    }
  }

  send(source: StandInSource, track: MediaStreamTrack | null): void {
    if (track) this.#sending.set(source, track);
    else this.#sending.delete(source);
    for (const peer of this.#peers.values()) void this.#transceiver(peer, source)?.sender.replaceTrack(track);
    if (source === Track.Source.Microphone) this.#measureLocal(track);
  }

  async publishData(payload: Uint8Array, topic: string): Promise<void> {
    await this.#request('POST', '/data', { topic, payload: toBase64(payload) });
  }

  // --- reading the room -----------------------------------------------------------------------------

  // One read at a time: two reads from one cursor would deliver the same messages twice.
  async #poll(): Promise<void> {
    if (this.#polling) return;
    this.#polling = true;
    try {
      const version = this.#reportVersion;
      const answer = (await (await this.#request('GET', this.#cursor === null ? '' : `?after=${this.#cursor}`)).json()) as Answer;
      this.#identity = answer.identity;
      this.#cursor = answer.cursor;
      for (const signal of answer.signals) await this.#receiveSignal(signal.sender, JSON.parse(signal.payload) as Signal);
      this.#follow(answer.participants, version);
      for (const message of answer.data) this.room?.receiveData(fromBase64(message.payload), message.sender, message.topic);
    } finally {
      this.#polling = false;
    }
  }

  #follow(participants: Reported[], version: number): void {
    const room = this.room;
    if (!room) return;
    const own = participants.find((participant) => participant.identity === this.#identity);
    if (own && version === this.#reportVersion && this.#reportsLanding === 0) room.applyLocalAttributes(own.attributes);
    const others = participants.filter((participant) => participant.identity !== this.#identity);
    for (const [identity, peer] of this.#peers) {
      if (others.some((other) => other.identity === identity && other.session === peer.session)) continue;
      this.#closePeer(peer);
      room.removeRemote(identity);
    }
    for (const other of others) {
      // The lower identity of a pair offers; the other answers when the offer comes.
      if (this.#media === 'peers' && !this.#peers.has(other.identity) && this.#identity < other.identity) void this.#offer(other).catch(() => undefined);
      room.updateRemote(other.identity, other.publications, other.attributes, (source) => this.#remoteTrack(other.identity, source));
    }
  }

  // --- connections to the others --------------------------------------------------------------------

  #newPeer(identity: string, session: string, offering: boolean): Peer {
    const connection = new RTCPeerConnection();
    const transceivers = offering
      ? SOURCES.map((source) => connection.addTransceiver(source === Track.Source.Microphone ? 'audio' : 'video', { direction: 'sendrecv' }))
      : [];
    const peer: Peer = { identity, session, connection, transceivers, tracks: new Map(), described: false, candidates: [] };
    connection.addEventListener('icecandidate', ({ candidate }) => {
      if (candidate) void this.#signal(peer, { candidate: candidate.toJSON() }).catch(() => undefined);
    });
    this.#peers.set(identity, peer);
    return peer;
  }

  #closePeer(peer: Peer): void {
    peer.connection.close();
    if (this.#peers.get(peer.identity) === peer) this.#peers.delete(peer.identity);
    this.#loudAt.delete(peer.identity);
  }

  #transceiver(peer: Peer, source: StandInSource): RTCRtpTransceiver | undefined {
    return peer.transceivers[SOURCES.indexOf(source)];
  }

  async #startSending(peer: Peer): Promise<void> {
    for (const source of SOURCES) await this.#transceiver(peer, source)?.sender.replaceTrack(this.#sending.get(source) ?? null);
  }

  async #offer(other: Reported): Promise<void> {
    const peer = this.#newPeer(other.identity, other.session, true);
    await this.#startSending(peer);
    await peer.connection.setLocalDescription();
    await this.#signal(peer, { description: peer.connection.localDescription!.toJSON() });
    this.room?.updateRemote(other.identity, other.publications, other.attributes, (source) => this.#remoteTrack(other.identity, source));
  }

  #signal(peer: Peer, content: Omit<Signal, 'from' | 'to'>): Promise<Response> {
    const signal: Signal = { from: this.#session, to: peer.session, ...content };
    return this.#request('POST', '/signal', { to: peer.identity, payload: JSON.stringify(signal) });
  }

  async #receiveSignal(sender: string, signal: Signal): Promise<void> {
    if (this.#media === 'pictures' || signal.to !== this.#session) return;
    let peer = this.#peers.get(sender);
    if (signal.description?.type === 'offer') {
      if (peer) {
        this.#closePeer(peer);
        this.room?.removeRemote(sender);
      }
      peer = this.#newPeer(sender, signal.from, false);
      await peer.connection.setRemoteDescription(signal.description);
      peer.transceivers = peer.connection.getTransceivers();
      for (const transceiver of peer.transceivers) transceiver.direction = 'sendrecv';
      await this.#startSending(peer);
      await peer.connection.setLocalDescription();
      await this.#signal(peer, { description: peer.connection.localDescription!.toJSON() });
      await this.#described(peer);
      return;
    }
    if (!peer || peer.session !== signal.from) return;
    if (signal.description) {
      await peer.connection.setRemoteDescription(signal.description);
      await this.#described(peer);
    } else if (signal.candidate) {
      if (peer.described) await peer.connection.addIceCandidate(signal.candidate);
      else peer.candidates.push(signal.candidate);
    }
  }

  async #described(peer: Peer): Promise<void> {
    peer.described = true;
    for (const candidate of peer.candidates.splice(0)) await peer.connection.addIceCandidate(candidate);
  }

  // The library's track over what the connection receives for a source, one per connection.
  #remoteTrack(identity: string, source: StandInSource): StandInTrack | undefined {
    if (this.#media === 'pictures') return source === Track.Source.Camera ? this.#picture(identity) : undefined;
    const peer = this.#peers.get(identity);
    const receiver = peer && this.#transceiver(peer, source)?.receiver;
    if (!peer || !receiver) return undefined;
    let track = peer.tracks.get(source);
    if (!track) {
      const sid = `${identity}:${source}`;
      track = source === Track.Source.Microphone ? new RemoteAudioTrack(receiver.track, sid, receiver) : new RemoteVideoTrack(receiver.track, sid, receiver);
      peer.tracks.set(source, track);
    }
    return track;
  }

  #picture(identity: string): StandInTrack {
    let picture = this.#pictures.get(identity);
    if (!picture) {
      const camera = remoteCameraTrack(identity);
      picture = { track: new LocalVideoTrack(camera.track, undefined, true), stop: camera.stop };
      this.#pictures.set(identity, picture);
    }
    return picture.track;
  }

  // --- speaking -------------------------------------------------------------------------------------

  #measureLocal(track: MediaStreamTrack | null): void {
    if (this.#localLevel?.track === track) return;
    void this.#localLevel?.cleanup();
    this.#localLevel = null;
    if (!track) return;
    const { calculateVolume, cleanup } = createAudioAnalyser(new LocalAudioTrack(track, undefined, true), { cloneTrack: false });
    this.#localLevel = { track, volume: calculateVolume, cleanup };
  }

  // The receivers' levels come from their statistics, which are gathered off the page's thread:
  // reading the synchronisation sources blocks it on the media thread, which a loaded machine
  // running four calling browsers starves for seconds, so the page stops reaching its room.
  async #measure(): Promise<void> {
    const room = this.room;
    if (!room || this.#measuring) return;
    this.#measuring = true;
    try {
      const levels = new Map<string, number>();
      if (this.#localLevel) levels.set(this.#identity, this.#localLevel.volume());
      await Promise.all([...this.#peers.values()].map(async (peer) => {
        const level = await receivedLevel(this.#transceiver(peer, Track.Source.Microphone)?.receiver);
        if (level !== undefined) levels.set(peer.identity, level);
      }));
      // A reading that outlived the connection has nobody left to tell.
      if (this.#timers.length > 0) this.#noteSpeakers(room, levels);
    } finally {
      this.#measuring = false;
    }
  }

  #noteSpeakers(room: StandInRoom, levels: Map<string, number>): void {
    const now = Date.now();
    for (const [identity, level] of levels) if (level > SPEAKING_LEVEL) this.#loudAt.set(identity, now);
    const speakers = [...this.#loudAt].filter(([, at]) => now - at < SPEAKING_HOLD_MS).map(([identity]) => ({ identity, level: levels.get(identity) ?? 0 }));
    room.setSpeakers(speakers);
  }
}

async function receivedLevel(receiver: RTCRtpReceiver | undefined): Promise<number | undefined> {
  if (!receiver) return undefined;
  for (const report of (await receiver.getStats().catch(() => new Map())).values()) {
    const stats = report as { type?: string; kind?: string; audioLevel?: number };
    if (stats.type === 'inbound-rtp' && stats.kind === 'audio' && stats.audioLevel !== undefined) return stats.audioLevel;
  }
  return undefined;
}
