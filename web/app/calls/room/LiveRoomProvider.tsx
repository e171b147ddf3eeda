// Owns the call's one room and its connection state, for every component of the session.
import { createContext, useContext, useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import type { CallRoom, CallRoomFactory, RoomSnapshot } from './call-room';
import { ConnectionRunner, type ConnectionState } from './connection-runner';
import { LiveKitCallRoom } from './livekit-room';

export const USE_CALL_ROOM_OUTSIDE_PROVIDER = 'useCallRoom must be used inside LiveRoomProvider';

interface RoomValue {
  room: CallRoom;
  state: ConnectionState;
}

const RoomContext = createContext<RoomValue | null>(null);
const RoomFactoryContext = createContext<CallRoomFactory>(() => new LiveKitCallRoom());

// Tests put a room of their own behind the session.
export const CallRoomFactoryProvider = RoomFactoryContext.Provider;

export function useCallRoom(): RoomValue {
  const value = useContext(RoomContext);
  if (!value) throw new Error(USE_CALL_ROOM_OUTSIDE_PROVIDER);
  return value;
}

export function useRoomSnapshot(): RoomSnapshot {
  const { room } = useCallRoom();
  return useSyncExternalStore(
    (onChange) => room.subscribe(onChange),
    () => room.snapshot(),
  );
}

export function LiveRoomProvider({ credential, mediaUrl, children }: { credential: string; mediaUrl: string; children: ReactNode }) {
  const factory = useContext(RoomFactoryContext);
  const [room] = useState(factory);
  const [state, setState] = useState<ConnectionState>({ status: 'connecting' });
  const [runner] = useState(() => new ConnectionRunner(room, setState));
  useEffect(() => runner.start({ credential, mediaUrl }), [runner, credential, mediaUrl]);
  return <RoomContext.Provider value={{ room, state }}>{children}</RoomContext.Provider>;
}
