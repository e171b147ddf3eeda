import { DisconnectReason, Track, type Room } from 'livekit-client';
import { describe, expect, it } from 'vitest';
import type { CallTrack, RoomSnapshot } from './call-room';
import { LiveKitCallRoom } from './livekit-room';
import { StandInRoom, type PublicationInfo, type StandInSource, type StandInTrack, type StandInTransport } from './stand-in-room';

// A track of the library's shape over nothing: what it was attached to is all a test reads.
function fakeTrack(): StandInTrack & { attached: HTMLMediaElement[]; stopped: boolean } {
  const track = {
    mediaStreamTrack: { enabled: true, addEventListener: () => undefined, getSettings: () => ({}) } as unknown as MediaStreamTrack,
    attached: [] as HTMLMediaElement[],
    stopped: false,
    attach: (element: HTMLMediaElement) => (track.attached.push(element), element),
    detach: (element: HTMLMediaElement) => (track.attached = track.attached.filter((other) => other !== element), element),
    stop: () => void (track.stopped = true),
  };
  return track;
}

class FakeTransport implements StandInTransport {
  readonly reported: PublicationInfo[][] = [];
  readonly captured: string[] = [];
  readonly sent: string[] = [];
  readonly data: string[] = [];
  readonly tracks: ReturnType<typeof fakeTrack>[] = [];
  async open() {
    return 'me';
  }
  async close() {}
  async capture(source: StandInSource, deviceId: string | undefined, exact: boolean) {
    this.captured.push(`${source} ${deviceId ?? 'default'}${exact ? ' exact' : ''}`);
    const track = fakeTrack();
    this.tracks.push(track);
    return { track, deviceId: deviceId ?? `${source}-default` };
  }
  async localChanged(publications: PublicationInfo[]) {
    this.reported.push(publications);
  }
  send(source: StandInSource, track: MediaStreamTrack | null) {
    this.sent.push(`${source} ${track ? 'on' : 'off'}`);
  }
  async publishData(payload: Uint8Array, topic: string, reliable: boolean) {
    this.data.push(`${topic} ${new TextDecoder().decode(payload)} ${reliable ? 'reliable' : 'lossy'}`);
  }
}

async function connected() {
  const transport = new FakeTransport();
  const library = new StandInRoom(transport);
  const room = new LiveKitCallRoom(library as unknown as Room);
  let changes = 0;
  room.subscribe(() => void (changes += 1));
  await room.connect('wss://media.test', 'token');
  // What the media service has for each remote source; absent ones are not received yet.
  const received = new Map<string, StandInTrack>();
  const remote = (identity: string, publications: [StandInSource, boolean][], attributes: Record<string, string> = {}) =>
    library.updateRemote(
      identity,
      publications.map(([source, muted]) => ({ sid: `${identity}:${source}`, source, muted })),
      attributes,
      (source) => received.get(`${identity}:${source}`),
    );
  const receive = (identity: string, source: StandInSource) => {
    const track = fakeTrack();
    received.set(`${identity}:${source}`, track);
    return track;
  };
  return { transport, library, room, remote, receive, changes: () => changes };
}

const trackText = (track: CallTrack | null) => (track === null ? '-' : `${track.muted ? 'muted' : 'live'}${track.attachable ? '' : ' (nothing yet)'}`);
const view = (snapshot: RoomSnapshot) =>
  snapshot.participants.map(
    (participant) =>
      `${participant.identity}${participant.isLocal ? ' (local)' : ''} mic:${participant.microphoneEnabled ? 'on' : 'off'} camera:${trackText(participant.camera)} screen:${trackText(participant.screenShare)} audio:${participant.audio.length}`,
  );

const { Microphone, Camera } = Track.Source;
type Setup = Awaited<ReturnType<typeof connected>>;

describe('the app’s room over the media library’s room', () => {
  it.each<[string, (setup: Setup) => Promise<void> | void, string[]]>([
    ['joining an empty room', () => undefined, ['me (local) mic:off camera:- screen:- audio:0']],
    [
      'someone in the room with a microphone that is received',
      ({ remote, receive }) => {
        receive('bo', Microphone);
        remote('bo', [[Microphone, false]]);
      },
      ['me (local) mic:off camera:- screen:- audio:0', 'bo mic:on camera:- screen:- audio:1'],
    ],
    [
      'a camera published before its media arrives, then received',
      ({ remote, receive }) => {
        remote('bo', [[Camera, false]]);
        receive('bo', Camera);
        remote('bo', [[Camera, false]]);
      },
      ['me (local) mic:off camera:- screen:- audio:0', 'bo mic:off camera:live screen:- audio:0'],
    ],
    [
      'a camera published and unpublished again',
      ({ remote, receive }) => {
        receive('bo', Camera);
        remote('bo', [[Camera, false]]);
        remote('bo', []);
      },
      ['me (local) mic:off camera:- screen:- audio:0', 'bo mic:off camera:- screen:- audio:0'],
    ],
    [
      'a microphone muted: off, still played (silent)',
      ({ remote, receive }) => {
        receive('bo', Microphone);
        remote('bo', [[Microphone, false]]);
        remote('bo', [[Microphone, true]]);
      },
      ['me (local) mic:off camera:- screen:- audio:0', 'bo mic:off camera:- screen:- audio:1'],
    ],
    [
      'a camera the stage no longer wants has nothing to show',
      ({ remote, receive, room }) => {
        receive('bo', Camera);
        remote('bo', [[Camera, false]]);
        room.snapshot().participants[1]!.camera!.setSubscribed!(false);
      },
      ['me (local) mic:off camera:- screen:- audio:0', 'bo mic:off camera:live (nothing yet) screen:- audio:0'],
    ],
    [
      'someone leaving',
      ({ remote, library }) => {
        remote('bo', [[Microphone, false]]);
        library.removeRemote('bo');
      },
      ['me (local) mic:off camera:- screen:- audio:0'],
    ],
    [
      'the local microphone on, then off: it stays published, muted',
      async ({ room }) => {
        await room.setMicrophoneEnabled(true);
        await room.setMicrophoneEnabled(false);
      },
      ['me (local) mic:off camera:- screen:- audio:0'],
    ],
    ['the local camera on', ({ room }) => room.setCameraEnabled(true), ['me (local) mic:off camera:live screen:- audio:0']],
    [
      'a local screen share on, then off: it is unpublished',
      async ({ room }) => {
        await room.setScreenShareEnabled(true);
        await room.setScreenShareEnabled(false);
      },
      ['me (local) mic:off camera:- screen:- audio:0'],
    ],
  ])('%s', async (_name, steps, expected) => {
    const setup = await connected();
    await steps(setup);
    expect(view(setup.room.snapshot())).toEqual(expected);
  });

  it('a second connect while the first runs is the same connection', async () => {
    const transport = new FakeTransport();
    let opened = 0;
    transport.open = async () => ((opened += 1), 'me');
    const room = new LiveKitCallRoom(new StandInRoom(transport) as unknown as Room);
    await Promise.all([room.connect('wss://media.test', 'token'), room.connect('wss://media.test', 'token')]);
    expect(opened).toBe(1);
  });

  it('reports what the local participant publishes, and sends and stops its media', async () => {
    const { room, transport } = await connected();
    await room.setMicrophoneEnabled(true);
    await room.setMicrophoneEnabled(false);
    await room.setScreenShareEnabled(true);
    await room.setScreenShareEnabled(false);
    expect(transport.captured).toEqual(['microphone default', 'screen_share default']);
    expect(transport.sent).toEqual(['microphone on', 'screen_share on', 'screen_share off']);
    expect(transport.reported.at(-1)).toEqual([{ sid: 'me:microphone:1', source: 'microphone', muted: true }]);
  });

  it.each<[string, { identity: string; level: number }[], string[]]>([
    ['loudest first', [{ identity: 'bo', level: 0.2 }, { identity: 'me', level: 0.6 }], ['me', 'bo']],
    ['nobody', [], []],
    ['people not in the room are not speakers', [{ identity: 'ghost', level: 0.9 }, { identity: 'bo', level: 0.1 }], ['bo']],
  ])('active speakers: %s', async (_name, speakers, expected) => {
    const { room, library, remote } = await connected();
    remote('bo', [[Microphone, false]]);
    library.setSpeakers(speakers);
    expect(room.snapshot().activeSpeakers).toEqual(expected);
  });

  it('a speaker who leaves is no longer speaking', async () => {
    const { room, library, remote } = await connected();
    remote('bo', [[Microphone, false]]);
    library.setSpeakers([{ identity: 'bo', level: 0.4 }]);
    library.removeRemote('bo');
    expect(room.snapshot().activeSpeakers).toEqual([]);
  });

  it('keeps each track’s object across room events until something of it changes', async () => {
    const { room, library, remote, receive, changes } = await connected();
    const camera = receive('bo', Camera);
    receive('bo', Microphone);
    remote('bo', [[Camera, false], [Microphone, false]]);
    const before = room.snapshot().participants[1]!;

    library.setSpeakers([{ identity: 'bo', level: 0.5 }]);
    remote('bo', [[Camera, false], [Microphone, false]], { hand: '1700000000000' });
    const after = room.snapshot().participants[1]!;
    expect(changes()).toBeGreaterThan(2);
    expect(after.attributes).toEqual({ hand: '1700000000000' });
    expect(after.camera).toBe(before.camera);
    expect(after.audio[0]).toBe(before.audio[0]);

    const video = document.createElement('video');
    after.camera!.attach(video);
    expect(camera.attached).toEqual([video]);

    remote('bo', [[Camera, true], [Microphone, false]]);
    const muted = room.snapshot().participants[1]!;
    expect(muted.camera).not.toBe(before.camera);
    expect(muted.camera!.muted).toBe(true);
    expect(muted.audio[0]).toBe(before.audio[0]);
  });

  it.each<[string, DisconnectReason | undefined, string | undefined]>([
    ['the person leaving', DisconnectReason.CLIENT_INITIATED, 'CLIENT_INITIATED'],
    ['the same person joining elsewhere', DisconnectReason.DUPLICATE_IDENTITY, 'DUPLICATE_IDENTITY'],
    ['removal by the service', DisconnectReason.PARTICIPANT_REMOVED, 'PARTICIPANT_REMOVED'],
    ['the room deleted', DisconnectReason.ROOM_DELETED, 'ROOM_DELETED'],
    ['the room closed', DisconnectReason.ROOM_CLOSED, 'ROOM_CLOSED'],
    ['a signalling failure', DisconnectReason.SIGNAL_CLOSE, 'SIGNAL_CLOSE'],
    ['no reason', undefined, undefined],
  ])('a disconnect for %s is reported by its name', async (_name, reason, expected) => {
    const { room, library } = await connected();
    const reasons: (string | undefined)[] = [];
    room.onDisconnected((name) => reasons.push(name));
    library.drop(reason);
    expect(reasons).toEqual([expected]);
  });

  it('leaving stops the local media and reports the person’s own disconnect', async () => {
    const { room, transport } = await connected();
    const reasons: (string | undefined)[] = [];
    room.onDisconnected((name) => reasons.push(name));
    await room.setCameraEnabled(true);
    await room.setMicrophoneEnabled(true);
    await room.disconnect();
    expect(reasons).toEqual(['CLIENT_INITIATED']);
    expect(transport.tracks.map((track) => track.stopped)).toEqual([true, true]);
    expect(view(room.snapshot())).toEqual(['me (local) mic:off camera:- screen:- audio:0']);
  });

  it('passes data messages both ways with their sender and topic', async () => {
    const { room, library, remote, transport } = await connected();
    remote('bo', []);
    const received: { text: string; topic: string | undefined; sender: string | undefined }[] = [];
    room.onData(({ payload, topic, sender }) => received.push({ text: new TextDecoder().decode(payload), topic, sender }));
    library.receiveData(new TextEncoder().encode('hi'), 'bo', 'emote');
    library.receiveData(new TextEncoder().encode('notice'), undefined, undefined);
    await room.publishData(new TextEncoder().encode('yo'), { topic: 'emote', reliable: false });
    expect(received).toEqual([
      { text: 'hi', topic: 'emote', sender: 'bo' },
      { text: 'notice', topic: undefined, sender: undefined },
    ]);
    expect(transport.data).toEqual(['emote yo lossy']);
  });

  it('switches devices as asked and reports the active ones; a running microphone is captured again', async () => {
    const { room, transport } = await connected();
    await room.setMicrophoneEnabled(true);
    await room.switchActiveDevice('audioinput', 'mic-2', true);
    await room.switchActiveDevice('videoinput', 'camera-2', false);
    expect(transport.captured).toEqual(['microphone default', 'microphone mic-2 exact']);
    expect(room.snapshot().activeDevices).toEqual({ audioinput: 'mic-2', videoinput: 'camera-2' });
  });

  it('own attributes set here and by the service are both read back', async () => {
    const { room, library } = await connected();
    await room.setLocalAttributes({ hand: '1700000000000' });
    expect(room.snapshot().participants[0]!.attributes).toEqual({ hand: '1700000000000' });
    library.applyLocalAttributes({ hand: '' });
    expect(room.snapshot().participants[0]!.attributes).toEqual({ hand: '' });
  });
});
