// Sessions this page set aside for good (the server wizard's earlier session of an organisation
// signed in to again). Each is ended at the service with its own token before it is forgotten: a
// failed sign-out keeps it here, and the next sign-out tries again, so no working session is
// left that nobody holds.
import { isAxiosError } from 'axios';
import { z } from 'zod';
import { loggableError } from '../api/loggable-error';
import { readStorage, writeStorage } from '../runtime/safe-storage';
import { signOut } from './auth-endpoints';

export const SUPERSEDED_SESSIONS_KEY = 'qiro-desk:superseded-sessions';

const supersededSchema = z.array(z.object({ apiBaseUrl: z.string().min(1), accessToken: z.string().min(1) }));
type Superseded = z.infer<typeof supersededSchema>[number];

function readList(): Superseded[] {
  try {
    const parsed = supersededSchema.safeParse(JSON.parse(readStorage(SUPERSEDED_SESSIONS_KEY) ?? '[]'));
    return parsed.success ? parsed.data : [];
  } catch {
    return [];
  }
}

function writeList(list: readonly Superseded[]): void {
  writeStorage(SUPERSEDED_SESSIONS_KEY, JSON.stringify(list));
}

const same = (a: Superseded, b: Superseded) => a.apiBaseUrl === b.apiBaseUrl && a.accessToken === b.accessToken;

// True once the service no longer takes the token: ended now, or already (a 401).
async function end(entry: Superseded): Promise<boolean> {
  try {
    await signOut.request({ baseURL: entry.apiBaseUrl, headers: { Authorization: `Bearer ${entry.accessToken}` } });
    return true;
  } catch (error) {
    if (isAxiosError(error) && error.response?.status === 401) return true;
    console.error('Ending an earlier Session failed:', loggableError(error));
    return false;
  }
}

async function endKept(entries: readonly Superseded[]): Promise<void> {
  const ended = (await Promise.all(entries.map(async (entry) => ((await end(entry)) ? entry : null)))).filter(
    (entry): entry is Superseded => entry !== null,
  );
  writeList(readList().filter((kept) => !ended.some((done) => same(done, kept))));
}

// Kept first, so that a page that goes away before the answer still has it for the next sign-out.
export function endSupersededSession(apiBaseUrl: string, accessToken: string): Promise<void> {
  const entry = { apiBaseUrl, accessToken };
  writeList([...readList().filter((kept) => !same(kept, entry)), entry]);
  return endKept([entry]);
}

export function endSupersededSessions(): Promise<void> {
  const list = readList();
  return list.length ? endKept(list) : Promise.resolve();
}
