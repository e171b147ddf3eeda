// Who is in which live room, as far as this page knows. Every action returns the same map when
// nothing changes, so that readers are not disturbed.
export interface LiveRoomPresence {
  conversationId: string | null;
  participantIds: readonly string[];
}

export type PresenceMap = ReadonlyMap<string, LiveRoomPresence>;

export type PresenceAction =
  | { type: 'replace'; liveRoomId: string; conversationId: string | null; participantIds: readonly string[] }
  | { type: 'join'; liveRoomId: string; conversationId: string | null; personId: string }
  | { type: 'leave'; liveRoomId: string; personId: string }
  | { type: 'end'; liveRoomId: string }
  | { type: 'clearConversation'; conversationId: string };

const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((id, index) => id === b[index]);

export function updatePresence(map: PresenceMap, action: PresenceAction): PresenceMap {
  switch (action.type) {
    case 'replace': {
      const next = new Map([...map].filter(([id, entry]) => id === action.liveRoomId || entry.conversationId !== action.conversationId));
      const current = next.get(action.liveRoomId);
      if (next.size === map.size && current && current.conversationId === action.conversationId && sameList(current.participantIds, action.participantIds)) return map;
      next.set(action.liveRoomId, { conversationId: action.conversationId, participantIds: [...action.participantIds] });
      return next;
    }
    case 'join': {
      const current = map.get(action.liveRoomId);
      if (current?.participantIds.includes(action.personId)) return map;
      const next = new Map(map);
      next.set(action.liveRoomId, {
        conversationId: current ? current.conversationId : action.conversationId,
        participantIds: [...(current?.participantIds ?? []), action.personId],
      });
      return next;
    }
    case 'leave': {
      const current = map.get(action.liveRoomId);
      if (!current?.participantIds.includes(action.personId)) return map;
      const next = new Map(map);
      next.set(action.liveRoomId, { ...current, participantIds: current.participantIds.filter((id) => id !== action.personId) });
      return next;
    }
    case 'end': {
      if (!map.has(action.liveRoomId)) return map;
      const next = new Map(map);
      next.delete(action.liveRoomId);
      return next;
    }
    case 'clearConversation': {
      const next = new Map([...map].filter(([, entry]) => entry.conversationId !== action.conversationId));
      return next.size === map.size ? map : next;
    }
  }
}

export function personIdsInRooms(map: PresenceMap): Set<string> {
  const ids = new Set<string>();
  for (const entry of map.values()) for (const id of entry.participantIds) ids.add(id);
  return ids;
}
