// The boundary between the call session and the media library: what the session needs of a
// room. The library's room is adapted to it; unit and browser tests hand in rooms of their own.
export type MediaKind = 'audioinput' | 'videoinput' | 'audiooutput';

export interface CallTrack {
  // Stable per publication.
  id: string;
  source: 'camera' | 'screen_share' | 'audio';
  muted: boolean;
  // Present for tracks this page may subscribe to or not (other people's).
  setSubscribed?(subscribed: boolean): void;
  // False while a remote track is not subscribed: there is nothing to show yet.
  attachable: boolean;
  attach(element: HTMLMediaElement): void;
  detach(element: HTMLMediaElement): void;
}

export interface CallParticipant {
  identity: string;
  isLocal: boolean;
  microphoneEnabled: boolean;
  camera: CallTrack | null;
  screenShare: CallTrack | null;
  // Other people's audio that is playing: microphone, screen-share audio and unknown sources.
  audio: CallTrack[];
  // The media room's participant attributes (the raised hand among them).
  attributes: Readonly<Record<string, string>>;
}

export interface DataMessage {
  payload: Uint8Array;
  topic: string | undefined;
  // The sending participant's identity; absent for messages of the server.
  sender: string | undefined;
}

export interface RoomSnapshot {
  // The local participant first.
  participants: CallParticipant[];
  // Loudest first.
  activeSpeakers: string[];
  activeDevices: Partial<Record<MediaKind, string>>;
}

export interface CallRoom {
  connect(url: string, token: string): Promise<void>;
  disconnect(): Promise<void>;
  // The same object until something changes.
  snapshot(): RoomSnapshot;
  subscribe(onChange: () => void): () => void;
  // The library's reason name (CLIENT_INITIATED, DUPLICATE_IDENTITY, …), or undefined.
  onDisconnected(listener: (reason: string | undefined) => void): () => void;
  setMicrophoneEnabled(enabled: boolean): Promise<void>;
  setCameraEnabled(enabled: boolean): Promise<void>;
  setScreenShareEnabled(enabled: boolean): Promise<void>;
  // Rejects when the device cannot be used.
  switchActiveDevice(kind: MediaKind, deviceId: string, exact: boolean): Promise<void>;
  setLocalAttributes(attributes: Record<string, string>): Promise<void>;
  publishData(payload: Uint8Array, options: { topic: string; reliable: boolean }): Promise<void>;
  onData(listener: (message: DataMessage) => void): () => void;
}

export type CallRoomFactory = () => CallRoom;

export const EMPTY_SNAPSHOT: RoomSnapshot = { participants: [], activeSpeakers: [], activeDevices: {} };
