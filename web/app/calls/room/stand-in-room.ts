// A room with the media library's room, participant and publication shapes and events, for
// places without a media service (tests): the app's adapter runs over it unchanged. What a media
// service would do (other people joining, publishing, speaking, a dropped connection) is played by
// its transport; the tracks are whatever the transport hands in (the library's own track classes
// over real media in the browser tests).
import { DisconnectReason, RoomEvent, Track } from 'livekit-client';

type Listener = (...args: never[]) => void;
export type StandInSource = Track.Source.Microphone | Track.Source.Camera | Track.Source.ScreenShare;
export type StandInKind = 'audioinput' | 'videoinput' | 'audiooutput';

// The part of the library's tracks that the room and the adapter use.
export interface StandInTrack {
  readonly mediaStreamTrack: MediaStreamTrack;
  attach(element: HTMLMediaElement): HTMLMediaElement;
  detach(element: HTMLMediaElement): HTMLMediaElement;
  stop(): void;
  setSinkId?(deviceId: string): Promise<void>;
}

export interface PublicationInfo {
  sid: string;
  source: StandInSource;
  muted: boolean;
}

// What the room asks of the side that carries media and state between the people.
export interface StandInTransport {
  // Joins; answers the local identity.
  open(url: string, token: string): Promise<string>;
  close(): Promise<void>;
  // A local device's track; rejects as the browser does for a device that cannot be used.
  capture(source: StandInSource, deviceId: string | undefined, exact: boolean): Promise<{ track: StandInTrack; deviceId: string | undefined }>;
  // The local publications or attributes changed, and what is sent for a source.
  localChanged(publications: PublicationInfo[], attributes: Record<string, string>): Promise<void>;
  send(source: StandInSource, track: MediaStreamTrack | null): void;
  publishData(payload: Uint8Array, topic: string, reliable: boolean): Promise<void>;
}

const kindOf = (source: StandInSource) => (source === Track.Source.Microphone ? Track.Kind.Audio : Track.Kind.Video);

export class StandInPublication {
  readonly kind: Track.Kind;
  isMuted: boolean;
  track: StandInTrack | undefined;
  // Other people's publications: whether this page wants the media.
  wanted = true;
  readonly #available: () => StandInTrack | undefined;
  readonly #onSubscription: (publication: StandInPublication) => void;

  constructor(
    readonly trackSid: string,
    readonly source: StandInSource,
    muted: boolean,
    available: () => StandInTrack | undefined,
    onSubscription: (publication: StandInPublication) => void = () => undefined,
  ) {
    this.kind = kindOf(source);
    this.isMuted = muted;
    this.#available = available;
    this.#onSubscription = onSubscription;
    this.track = available();
  }

  get isSubscribed(): boolean {
    return this.track !== undefined;
  }

  setSubscribed(subscribed: boolean): void {
    this.wanted = subscribed;
    this.#onSubscription(this);
  }

  // Follows what is wanted and what the transport has; answers whether the track changed.
  refresh(): boolean {
    const next = this.wanted ? this.#available() : undefined;
    if (next === this.track) return false;
    this.track = next;
    return true;
  }
}

export class StandInParticipant {
  readonly trackPublications = new Map<string, StandInPublication>();
  attributes: Record<string, string> = {};
  isSpeaking = false;
  audioLevel = 0;

  constructor(public identity: string) {}

  getTrackPublication(source: Track.Source): StandInPublication | undefined {
    return [...this.trackPublications.values()].find((publication) => publication.source === source);
  }

  get isMicrophoneEnabled(): boolean {
    const microphone = this.getTrackPublication(Track.Source.Microphone);
    return microphone !== undefined && !microphone.isMuted;
  }
}

class StandInLocalParticipant extends StandInParticipant {
  constructor(private readonly room: StandInRoom) {
    super('');
  }

  setMicrophoneEnabled(enabled: boolean) {
    return this.room.setSourceEnabled(Track.Source.Microphone, enabled);
  }

  setCameraEnabled(enabled: boolean) {
    return this.room.setSourceEnabled(Track.Source.Camera, enabled);
  }

  setScreenShareEnabled(enabled: boolean) {
    return this.room.setSourceEnabled(Track.Source.ScreenShare, enabled);
  }

  async setAttributes(attributes: Record<string, string>): Promise<void> {
    const changed = Object.fromEntries(Object.entries(attributes).filter(([key, value]) => this.attributes[key] !== value));
    this.attributes = { ...this.attributes, ...attributes };
    await this.room.reportLocal();
    if (Object.keys(changed).length > 0) this.room.emit(RoomEvent.ParticipantAttributesChanged, changed, this);
  }

  publishData(payload: Uint8Array, options: { topic?: string; reliable?: boolean }): Promise<void> {
    return this.room.transport.publishData(payload, options.topic ?? '', options.reliable ?? true);
  }
}

export class StandInRoom {
  readonly localParticipant: StandInLocalParticipant;
  readonly remoteParticipants = new Map<string, StandInParticipant>();
  activeSpeakers: StandInParticipant[] = [];
  readonly #listeners = new Map<string, Set<Listener>>();
  readonly #devices = new Map<StandInKind, string>();
  #published = 0;
  #connecting: Promise<void> | null = null;
  #connected = false;

  constructor(readonly transport: StandInTransport) {
    this.localParticipant = new StandInLocalParticipant(this);
  }

  on(event: string, listener: Listener): this {
    if (!this.#listeners.has(event)) this.#listeners.set(event, new Set());
    this.#listeners.get(event)!.add(listener);
    return this;
  }

  off(event: string, listener: Listener): this {
    this.#listeners.get(event)?.delete(listener);
    return this;
  }

  emit(event: string, ...args: unknown[]): void {
    for (const listener of [...(this.#listeners.get(event) ?? [])]) (listener as (...values: unknown[]) => void)(...args);
  }

  // --- what the session asks, as of the library's room -------------------------------------------

  // As the library's room does, a second connect while connecting or connected is the same one.
  connect(url: string, token: string): Promise<void> {
    this.#connecting ??= this.#open(url, token);
    return this.#connecting;
  }

  async #open(url: string, token: string): Promise<void> {
    this.localParticipant.identity = await this.transport.open(url, token);
    this.#connected = true;
    await this.reportLocal();
    this.emit(RoomEvent.Connected);
  }

  async disconnect(): Promise<void> {
    await this.#connecting?.catch(() => undefined);
    this.#connecting = null;
    if (!this.#connected) return;
    this.#stopLocal();
    await this.transport.close();
    this.drop(DisconnectReason.CLIENT_INITIATED);
  }

  getActiveDevice(kind: StandInKind): string | undefined {
    return this.#devices.get(kind);
  }

  async switchActiveDevice(kind: StandInKind, deviceId: string, exact = false): Promise<boolean> {
    if (kind === 'audiooutput') {
      for (const participant of this.remoteParticipants.values()) {
        for (const publication of participant.trackPublications.values()) await publication.track?.setSinkId?.(deviceId);
      }
    } else {
      const source = kind === 'audioinput' ? Track.Source.Microphone : Track.Source.Camera;
      const publication = this.localParticipant.getTrackPublication(source);
      if (publication?.track) {
        const { track } = await this.transport.capture(source, deviceId, exact);
        publication.track.stop();
        track.mediaStreamTrack.enabled = !publication.isMuted;
        publication.track = track;
        this.transport.send(source, track.mediaStreamTrack);
      }
    }
    this.#devices.set(kind, deviceId);
    this.emit(RoomEvent.ActiveDeviceChanged, kind, deviceId);
    return true;
  }

  // As the library does: a camera or microphone turned off stays published, muted; a screen share
  // turned off is unpublished.
  async setSourceEnabled(source: StandInSource, enabled: boolean): Promise<void> {
    const local = this.localParticipant;
    const publication = local.getTrackPublication(source);
    if (!enabled) {
      if (!publication) return;
      if (source === Track.Source.ScreenShare) return this.#unpublishLocal(publication);
      if (publication.isMuted) return;
      publication.isMuted = true;
      if (publication.track) publication.track.mediaStreamTrack.enabled = false;
      await this.reportLocal();
      this.emit(RoomEvent.TrackMuted, publication, local);
      return;
    }
    if (publication) {
      if (!publication.isMuted) return;
      publication.isMuted = false;
      if (publication.track) publication.track.mediaStreamTrack.enabled = true;
      await this.reportLocal();
      this.emit(RoomEvent.TrackUnmuted, publication, local);
      return;
    }
    const kind: StandInKind | null = source === Track.Source.Microphone ? 'audioinput' : source === Track.Source.Camera ? 'videoinput' : null;
    const captured = await this.transport.capture(source, kind ? this.#devices.get(kind) : undefined, false);
    if (kind && captured.deviceId) this.#devices.set(kind, captured.deviceId);
    const added = new StandInPublication(`${local.identity}:${source}:${++this.#published}`, source, false, () => captured.track);
    // The person may end a share from the browser's own controls.
    captured.track.mediaStreamTrack.addEventListener('ended', () => {
      if (local.trackPublications.get(added.trackSid) === added) void this.#unpublishLocal(added);
    });
    local.trackPublications.set(added.trackSid, added);
    this.transport.send(source, captured.track.mediaStreamTrack);
    await this.reportLocal();
    this.emit(RoomEvent.LocalTrackPublished, added, local);
  }

  async #unpublishLocal(publication: StandInPublication): Promise<void> {
    const local = this.localParticipant;
    local.trackPublications.delete(publication.trackSid);
    publication.track?.stop();
    this.transport.send(publication.source, null);
    await this.reportLocal();
    this.emit(RoomEvent.LocalTrackUnpublished, publication, local);
  }

  #stopLocal(): void {
    for (const publication of this.localParticipant.trackPublications.values()) publication.track?.stop();
    this.localParticipant.trackPublications.clear();
  }

  reportLocal(): Promise<void> {
    if (!this.#connected) return Promise.resolve();
    const publications = [...this.localParticipant.trackPublications.values()].map(({ trackSid, source, isMuted }) => ({ sid: trackSid, source, muted: isMuted }));
    return this.transport.localChanged(publications, this.localParticipant.attributes);
  }

  // --- what the media service would do, played by the transport ------------------------------------

  // The service changed the local participant's attributes (a moderator lowering its hand).
  applyLocalAttributes(attributes: Record<string, string>): void {
    const local = this.localParticipant;
    const changed = Object.fromEntries(Object.entries(attributes).filter(([key, value]) => local.attributes[key] !== value));
    if (Object.keys(changed).length === 0) return;
    local.attributes = { ...attributes };
    this.emit(RoomEvent.ParticipantAttributesChanged, changed, local);
  }

  // Brings one remote participant to what the service reports of it; `available` hands out the
  // media received for a source, when any.
  updateRemote(identity: string, publications: PublicationInfo[], attributes: Record<string, string>, available: (source: StandInSource) => StandInTrack | undefined): void {
    let participant = this.remoteParticipants.get(identity);
    if (!participant) {
      participant = new StandInParticipant(identity);
      participant.attributes = { ...attributes };
      this.remoteParticipants.set(identity, participant);
      this.emit(RoomEvent.ParticipantConnected, participant);
    } else {
      const changed = Object.fromEntries(Object.entries(attributes).filter(([key, value]) => participant!.attributes[key] !== value));
      if (Object.keys(changed).length > 0) {
        participant.attributes = { ...attributes };
        this.emit(RoomEvent.ParticipantAttributesChanged, changed, participant);
      }
    }
    const remote = participant;
    for (const [sid, publication] of remote.trackPublications) {
      if (publications.some((info) => info.sid === sid)) continue;
      remote.trackPublications.delete(sid);
      if (publication.track) this.emit(RoomEvent.TrackUnsubscribed, publication.track, publication, remote);
      this.emit(RoomEvent.TrackUnpublished, publication, remote);
    }
    for (const info of publications) {
      const known = remote.trackPublications.get(info.sid);
      if (!known) {
        const publication = new StandInPublication(info.sid, info.source, info.muted, () => available(info.source), (changed) => this.#follow(changed, remote));
        publication.track = undefined;
        remote.trackPublications.set(info.sid, publication);
        this.emit(RoomEvent.TrackPublished, publication, remote);
        this.#follow(publication, remote);
        continue;
      }
      if (known.isMuted !== info.muted) {
        known.isMuted = info.muted;
        this.emit(info.muted ? RoomEvent.TrackMuted : RoomEvent.TrackUnmuted, known, remote);
      }
      this.#follow(known, remote);
    }
  }

  #follow(publication: StandInPublication, participant: StandInParticipant): void {
    const before = publication.track;
    if (!publication.refresh()) return;
    if (before) this.emit(RoomEvent.TrackUnsubscribed, before, publication, participant);
    if (publication.track) this.emit(RoomEvent.TrackSubscribed, publication.track, publication, participant);
  }

  removeRemote(identity: string): void {
    const participant = this.remoteParticipants.get(identity);
    if (!participant) return;
    this.remoteParticipants.delete(identity);
    this.setSpeakers(this.activeSpeakers.filter((speaker) => speaker !== participant).map((speaker) => ({ identity: speaker.identity, level: speaker.audioLevel })));
    this.emit(RoomEvent.ParticipantDisconnected, participant);
  }

  // Loudest first; the local participant may be among them.
  setSpeakers(speakers: { identity: string; level: number }[]): void {
    const byIdentity = (identity: string) =>
      identity === this.localParticipant.identity ? this.localParticipant : this.remoteParticipants.get(identity);
    const next = [...speakers].sort((a, b) => b.level - a.level).flatMap(({ identity, level }) => {
      const participant = byIdentity(identity);
      if (participant) participant.audioLevel = level;
      return participant ? [participant] : [];
    });
    const same = next.length === this.activeSpeakers.length && next.every((participant, index) => this.activeSpeakers[index] === participant);
    for (const participant of [this.localParticipant, ...this.remoteParticipants.values()]) participant.isSpeaking = next.includes(participant);
    if (same) return;
    this.activeSpeakers = next;
    this.emit(RoomEvent.ActiveSpeakersChanged, next);
  }

  receiveData(payload: Uint8Array, sender: string | undefined, topic: string | undefined): void {
    const participant = sender === undefined ? undefined : (this.remoteParticipants.get(sender) ?? new StandInParticipant(sender));
    this.emit(RoomEvent.DataReceived, payload, participant, undefined, topic);
  }

  // The connection ends with the library's reason.
  drop(reason: DisconnectReason | undefined): void {
    if (!this.#connected) return;
    this.#connected = false;
    this.#connecting = null;
    this.#stopLocal();
    this.remoteParticipants.clear();
    this.activeSpeakers = [];
    this.emit(RoomEvent.Disconnected, reason);
  }
}
