// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { outgoingCallStatus } from '../session/outgoing-status';
import { ScreenShareRefused, screenShareFailureText, startScreenShare, platformHasScreenPermission } from '../session/control-actions';
import { callMessages } from '../messages';
import { ConnectionRunner, type ConnectionState } from './connection-runner';
import { cleanDeviceLabel, entryForDevice, groupDevices } from './device-list';
import { BUSY_RETRY_MS, switchDeviceWithFallback } from './device-switch';
import { TestRoom } from './test-room';

const target = (credential = 'token-1', mediaUrl = 'wss://media.test') => ({ credential, mediaUrl });

function runner() {
  const room = new TestRoom();
  const states: ConnectionState[] = [];
  const connection = new ConnectionRunner(room, (state) => states.push(state));
  return { room, states, connection };
}

describe('the connection of a call', () => {
  it.each([
    ['DUPLICATE_IDENTITY', 'superseded'],
    ['PARTICIPANT_REMOVED', 'removed'],
    ['ROOM_DELETED', 'ended'],
    ['ROOM_CLOSED', 'ended'],
    ['CLIENT_INITIATED', 'self'],
    ['SIGNAL_CLOSE', 'lost'],
    [undefined, 'lost'],
  ])('a drop with %s after connecting closes with %s', async (reason, exit) => {
    const { room, connection } = runner();
    connection.start(target());
    await vi.waitFor(() => expect(connection.state.status).toBe('connected'));
    room.dropConnection(reason);
    expect(connection.state).toEqual({ status: 'closed', reason: exit });
  });

  it('a first connect that fails is a failure, and a later drop does not change it', async () => {
    const { room, connection } = runner();
    room.connectAnswers.push(async () => Promise.reject(new Error('no media service')));
    connection.start(target());
    await vi.waitFor(() => expect(connection.state.status).toBe('failed'));
    room.dropConnection('ROOM_DELETED');
    expect(connection.state.status).toBe('failed');
  });

  it('a new credential connects only after the old connection is closed', async () => {
    const { room, connection } = runner();
    let finishFirst: () => void = () => undefined;
    room.connectAnswers.push(() => new Promise<void>((resolve) => (finishFirst = resolve)));
    const end = connection.start(target('token-1'));
    end();
    connection.start(target('token-2'));
    await Promise.resolve();
    expect(room.calls).toEqual(['connect wss://media.test token-1']);
    finishFirst();
    await vi.waitFor(() => expect(connection.state.status).toBe('connected'));
    expect(room.calls).toEqual(['connect wss://media.test token-1', 'disconnect', 'connect wss://media.test token-2']);
  });

  it('set up twice in a row with the same credential keeps the one connection open', async () => {
    const { room, connection } = runner();
    const end = connection.start(target());
    end();
    connection.start(target());
    await vi.waitFor(() => expect(connection.state.status).toBe('connected'));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(room.calls.filter((call) => call === 'disconnect')).toEqual([]);
  });

  it('an ended run disconnects once its connect has settled', async () => {
    const { room, connection } = runner();
    const end = connection.start(target());
    await vi.waitFor(() => expect(connection.state.status).toBe('connected'));
    end();
    await vi.waitFor(() => expect(room.calls).toContain('disconnect'));
  });
});

describe('devices', () => {
  it.each([
    ['Default - Built-in Microphone', 'Built-in Microphone'],
    ['communications  -  Headset (046d:0a8f)', 'Headset'],
    ['USB Camera ( 1a2B : 3c4D )', 'USB Camera'],
    ['  Plain  ', 'Plain'],
  ])('cleans %j to %j', (label, clean) => {
    expect(cleanDeviceLabel(label)).toBe(clean);
  });

  it('lists one entry per device of a group or name, keeping the other ids as aliases', () => {
    const lists = groupDevices([
      { kind: 'audioinput', deviceId: 'default', groupId: 'g1', label: 'Default - Headset (046d:0a8f)' },
      { kind: 'audioinput', deviceId: 'mic-1', groupId: 'g1', label: 'Headset (046d:0a8f)' },
      { kind: 'audioinput', deviceId: 'mic-2', groupId: 'g2', label: 'headset' },
      { kind: 'audioinput', deviceId: 'mic-3', groupId: 'g3', label: '' },
      { kind: 'videoinput', deviceId: '', groupId: 'g4', label: 'Hidden' },
      { kind: 'audiooutput', deviceId: 'out-1', groupId: 'g1', label: 'Headset' },
    ]);
    expect(lists.audioinput).toEqual([
      { id: 'default', name: 'Headset', aliases: ['mic-1', 'mic-2'] },
      { id: 'mic-3', name: '', aliases: [] },
    ]);
    expect(lists.videoinput).toEqual([]);
    expect(lists.audiooutput).toHaveLength(1);
    expect(entryForDevice(lists.audioinput, 'mic-2')?.id).toBe('default');
    expect(entryForDevice(lists.audioinput, 'unknown')).toBeUndefined();
  });

  afterEach(() => vi.useRealTimers());

  const busy = () => new DOMException('in use', 'NotReadableError');

  it.each([
    ['succeeds at once', [], ['switch videoinput cam-2 exact'], null],
    ['retries a busy camera after a pause', [busy()], ['switch videoinput cam-2 exact', 'switch videoinput cam-2 exact'], null],
    ['takes a near match when the exact one is refused', [new DOMException('no', 'OverconstrainedError')], ['switch videoinput cam-2 exact', 'switch videoinput cam-2'], null],
    [
      'puts the old camera back when everything fails',
      [busy(), busy(), busy()],
      ['switch videoinput cam-2 exact', 'switch videoinput cam-2 exact', 'switch videoinput cam-2', 'switch videoinput cam-1'],
      'NotReadableError',
    ],
  ])('switching a camera %s', async (_name, failures, calls, failure) => {
    vi.useFakeTimers();
    const room = new TestRoom();
    room.setSnapshot({ activeDevices: { videoinput: 'cam-1' } });
    room.switchAnswers = [...failures];
    const result = switchDeviceWithFallback(room, 'videoinput', 'cam-2').then(() => null, (error: DOMException) => error.name);
    await vi.advanceTimersByTimeAsync(BUSY_RETRY_MS);
    expect(await result).toBe(failure);
    expect(room.calls).toEqual(calls);
  });

  it('does nothing when the device is already in use', async () => {
    const room = new TestRoom();
    room.setSnapshot({ activeDevices: { audioinput: 'mic-1' } });
    await switchDeviceWithFallback(room, 'audioinput', 'mic-1');
    expect(room.calls).toEqual([]);
  });
});

describe('the outgoing status', () => {
  const progress = (...states: ('ringing' | 'answered' | 'declined' | 'missed')[]) => states.map((state, index) => ({ liveRoomId: 'r', userId: `u${index}`, state }));
  it.each([
    ['connecting', 'connecting', 0, true, [], 'connecting'],
    ['connected, nobody rung yet', 'connected', 0, true, [], 'calling'],
    ['a callee rings', 'connected', 0, true, progress('declined', 'ringing'), 'ringing'],
    ['one answered', 'connected', 0, true, progress('answered', 'missed'), 'answered'],
    ['declined', 'connected', 0, true, progress('declined', 'missed'), 'declined'],
    ['all missed', 'connected', 0, true, progress('missed', 'missed'), 'unanswered'],
    ['someone came in', 'connected', 1, true, progress('ringing'), null],
    ['not outgoing', 'connected', 0, false, [], null],
    ['closed', 'closed', 0, true, [], null],
  ] as const)('%s', (_name, state, remote, outgoing, entries, status) => {
    expect(outgoingCallStatus(state, remote, outgoing, entries)).toBe(status);
  });
});

describe('screen sharing', () => {
  it.each([
    ['stopping fails', false, new Error('x'), false, callMessages.screenShareFailed],
    ['the host refused the permission', true, new ScreenShareRefused('no'), false, callMessages.screenSharePermission],
    ['the person cancelled the picker', true, new DOMException('cancel', 'NotAllowedError'), true, null],
    ['starting fails in a browser or on Linux', true, new Error('x'), false, callMessages.screenShareFailed],
    ['starting fails where the system has a recording permission', true, new Error('x'), true, callMessages.screenSharePermission],
  ])('%s', (_name, starting, error, hostPermission, text) => {
    expect(screenShareFailureText(starting, error, hostPermission)).toBe(text);
  });

  it('asks the host first and never starts after a refusal', async () => {
    const room = new TestRoom();
    await expect(startScreenShare(room, async () => false)).rejects.toBeInstanceOf(ScreenShareRefused);
    expect(room.calls).toEqual([]);
    await startScreenShare(room, async () => true);
    expect(room.calls).toEqual(['screen true']);
  });

  it.each([
    [false, 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', false],
    [true, 'Mozilla/5.0 (X11; Linux x86_64)', false],
    [true, 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', true],
  ])('a host (%s) on %s has a recording permission: %s', (inHost, agent, has) => {
    expect(platformHasScreenPermission(inHost, agent)).toBe(has);
  });
});
