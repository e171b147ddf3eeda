// Adding several people to a group at once: every addition runs side by side and reports its
// own failure; the caller learns how many succeeded once all have settled.
export interface AdditionCount {
  succeeded: number;
  chosen: number;
}

export async function addAllMembers(userIds: readonly string[], add: (userId: string) => Promise<unknown>): Promise<AdditionCount> {
  const results = await Promise.allSettled(userIds.map((userId) => add(userId)));
  return { succeeded: results.filter((result) => result.status === 'fulfilled').length, chosen: userIds.length };
}
