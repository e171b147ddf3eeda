// The media library's room behind the session's room boundary.
import {
  DisconnectReason,
  Room,
  RoomEvent,
  Track,
  type Participant,
  type RemoteTrackPublication,
  type TrackPublication,
} from 'livekit-client';
import type { CallParticipant, CallRoom, CallTrack, DataMessage, MediaKind, RoomSnapshot } from './call-room';

const CHANGE_EVENTS = [
  RoomEvent.ParticipantConnected,
  RoomEvent.ParticipantDisconnected,
  RoomEvent.TrackPublished,
  RoomEvent.TrackUnpublished,
  RoomEvent.TrackSubscribed,
  RoomEvent.TrackUnsubscribed,
  RoomEvent.TrackMuted,
  RoomEvent.TrackUnmuted,
  RoomEvent.LocalTrackPublished,
  RoomEvent.LocalTrackUnpublished,
  RoomEvent.ActiveSpeakersChanged,
  RoomEvent.ActiveDeviceChanged,
  RoomEvent.Connected,
  RoomEvent.ParticipantAttributesChanged,
] as const;

const PLAYED_AUDIO = new Set<Track.Source>([Track.Source.Microphone, Track.Source.ScreenShareAudio, Track.Source.Unknown]);

export function createCallRoom(): Room {
  return new Room({
    adaptiveStream: true,
    dynacast: true,
    publishDefaults: { simulcast: true, videoCodec: 'vp8', screenShareSimulcastLayers: [] },
  });
}

// The session's effects attach media per track object, so a publication keeps its object for as
// long as nothing the session reads of it changes.
class TrackMemo {
  readonly #kept = new WeakMap<TrackPublication, { track: unknown; value: CallTrack }>();

  of(publication: TrackPublication | undefined, source: CallTrack['source'], isLocal: boolean): CallTrack | null {
    if (!publication) return null;
    const kept = this.#kept.get(publication);
    if (kept && kept.track === publication.track && kept.value.muted === publication.isMuted) return kept.value;
    const remote = isLocal ? null : (publication as RemoteTrackPublication);
    const track = publication.track;
    const value: CallTrack = {
      id: publication.trackSid,
      source,
      muted: publication.isMuted,
      attachable: track !== undefined,
      ...(remote ? { setSubscribed: (subscribed: boolean) => remote.setSubscribed(subscribed) } : {}),
      attach: (element) => void track?.attach(element),
      detach: (element) => void track?.detach(element),
    };
    this.#kept.set(publication, { track, value });
    return value;
  }

  participant(participant: Participant, isLocal: boolean): CallParticipant {
    const audio = isLocal
      ? []
      : [...participant.trackPublications.values()]
          .filter((publication) => publication.kind === Track.Kind.Audio && publication.track && PLAYED_AUDIO.has(publication.source))
          .map((publication) => this.of(publication, 'audio', false)!);
    return {
      identity: participant.identity,
      isLocal,
      microphoneEnabled: participant.isMicrophoneEnabled,
      camera: this.of(participant.getTrackPublication(Track.Source.Camera), 'camera', isLocal),
      screenShare: this.of(participant.getTrackPublication(Track.Source.ScreenShare), 'screen_share', isLocal),
      audio,
      attributes: { ...participant.attributes },
    };
  }
}

export class LiveKitCallRoom implements CallRoom {
  readonly #room: Room;
  #snapshot: RoomSnapshot | null = null;
  readonly #listeners = new Set<() => void>();
  readonly #tracks = new TrackMemo();

  constructor(room: Room = createCallRoom()) {
    this.#room = room;
    const changed = () => {
      this.#snapshot = null;
      for (const listener of this.#listeners) listener();
    };
    for (const event of CHANGE_EVENTS) room.on(event, changed);
  }

  connect(url: string, token: string): Promise<void> {
    return this.#room.connect(url, token);
  }

  disconnect(): Promise<void> {
    return this.#room.disconnect();
  }

  snapshot(): RoomSnapshot {
    this.#snapshot ??= this.#read();
    return this.#snapshot;
  }

  #read(): RoomSnapshot {
    const room = this.#room;
    const kinds: MediaKind[] = ['audioinput', 'videoinput', 'audiooutput'];
    return {
      participants: [this.#tracks.participant(room.localParticipant, true), ...[...room.remoteParticipants.values()].map((participant) => this.#tracks.participant(participant, false))],
      activeSpeakers: room.activeSpeakers.map((participant) => participant.identity),
      activeDevices: Object.fromEntries(kinds.flatMap((kind) => {
        const id = room.getActiveDevice(kind);
        return id ? [[kind, id]] : [];
      })),
    };
  }

  subscribe(onChange: () => void): () => void {
    this.#listeners.add(onChange);
    return () => this.#listeners.delete(onChange);
  }

  onDisconnected(listener: (reason: string | undefined) => void): () => void {
    const handle = (reason?: DisconnectReason) => listener(reason === undefined ? undefined : DisconnectReason[reason]);
    this.#room.on(RoomEvent.Disconnected, handle);
    return () => void this.#room.off(RoomEvent.Disconnected, handle);
  }

  async setMicrophoneEnabled(enabled: boolean): Promise<void> {
    await this.#room.localParticipant.setMicrophoneEnabled(enabled);
  }

  async setCameraEnabled(enabled: boolean): Promise<void> {
    await this.#room.localParticipant.setCameraEnabled(enabled);
  }

  async setScreenShareEnabled(enabled: boolean): Promise<void> {
    await this.#room.localParticipant.setScreenShareEnabled(enabled);
  }

  async switchActiveDevice(kind: MediaKind, deviceId: string, exact: boolean): Promise<void> {
    // The library answers false for a switch it could not make without throwing.
    if (!(await this.#room.switchActiveDevice(kind, deviceId, exact))) throw new Error(`switching ${kind} failed`);
  }

  async setLocalAttributes(attributes: Record<string, string>): Promise<void> {
    await this.#room.localParticipant.setAttributes(attributes);
  }

  async publishData(payload: Uint8Array, { topic, reliable }: { topic: string; reliable: boolean }): Promise<void> {
    await this.#room.localParticipant.publishData(new Uint8Array(payload), { topic, reliable });
  }

  onData(listener: (message: DataMessage) => void): () => void {
    const handle = (payload: Uint8Array, participant?: Participant, _kind?: unknown, topic?: string) =>
      listener({ payload, topic, sender: participant?.identity });
    this.#room.on(RoomEvent.DataReceived, handle);
    return () => void this.#room.off(RoomEvent.DataReceived, handle);
  }
}
