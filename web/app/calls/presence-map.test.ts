// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { personIdsInRooms, updatePresence, type PresenceAction, type PresenceMap } from './presence-map';

const start: PresenceMap = new Map([
  ['room-1', { conversationId: 'c1', participantIds: ['a', 'b'] }],
  ['room-2', { conversationId: 'c2', participantIds: ['c'] }],
]);

describe('who is in which live room', () => {
  it.each<[string, PresenceAction, Record<string, string[]>]>([
    ['a new room of a conversation replaces its old one', { type: 'replace', liveRoomId: 'room-3', conversationId: 'c1', participantIds: ['d'] }, { 'room-2': ['c'], 'room-3': ['d'] }],
    ['a join adds the person once', { type: 'join', liveRoomId: 'room-2', conversationId: 'c2', personId: 'd' }, { 'room-1': ['a', 'b'], 'room-2': ['c', 'd'] }],
    ['a join to an unknown room makes its entry', { type: 'join', liveRoomId: 'room-9', conversationId: 'c9', personId: 'e' }, { 'room-1': ['a', 'b'], 'room-2': ['c'], 'room-9': ['e'] }],
    ['a leave removes the person', { type: 'leave', liveRoomId: 'room-1', personId: 'a' }, { 'room-1': ['b'], 'room-2': ['c'] }],
    ['an end drops the room', { type: 'end', liveRoomId: 'room-2' }, { 'room-1': ['a', 'b'] }],
    ['clearing a conversation drops its rooms', { type: 'clearConversation', conversationId: 'c1' }, { 'room-2': ['c'] }],
  ])('%s', (_name, action, rooms) => {
    const next = updatePresence(start, action);
    expect(Object.fromEntries([...next].map(([id, entry]) => [id, [...entry.participantIds]]))).toEqual(rooms);
  });

  it.each<[string, PresenceAction]>([
    ['the same room again', { type: 'replace', liveRoomId: 'room-1', conversationId: 'c1', participantIds: ['a', 'b'] }],
    ['a join of someone already there', { type: 'join', liveRoomId: 'room-1', conversationId: 'c1', personId: 'a' }],
    ['a leave of someone absent', { type: 'leave', liveRoomId: 'room-1', personId: 'z' }],
    ['a leave of an unknown room', { type: 'leave', liveRoomId: 'room-9', personId: 'a' }],
    ['the end of an unknown room', { type: 'end', liveRoomId: 'room-9' }],
    ['clearing a conversation without rooms', { type: 'clearConversation', conversationId: 'c9' }],
  ])('keeps the same map for %s', (_name, action) => {
    expect(updatePresence(start, action)).toBe(start);
  });

  it('counts every person in every room', () => {
    expect([...personIdsInRooms(start)].sort()).toEqual(['a', 'b', 'c']);
  });
});
