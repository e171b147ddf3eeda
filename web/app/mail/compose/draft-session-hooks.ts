// The one draft session of the window, and the hooks the composing pages share: the person's
// local copy, its timed writing, and the guards against leaving with unsaved changes.
import { useCallback, useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import { useBlocker } from 'react-router';
import { loggableError } from '../../api/loggable-error';
import { registerSwitchCheckpoint } from '../../organizations/switch';
import { useAuth } from '../../session/auth-context';
import { sessionStorageKey } from '../../session/session-store';
import { draftCopyStore, type DraftContent, type DraftCopyStore } from './draft-copy';
import { saveDraft } from './draft-endpoints';
import { DraftSession } from './draft-session';

export const draftSession = new DraftSession(saveDraft);

export const COPY_WRITE_DELAY_MS = 2000;

export function useDraftSessionState() {
  return useSyncExternalStore(draftSession.subscribe, () => draftSession.state);
}

export function useSignedInUserId(): string | null {
  const { profile, user } = useAuth();
  return profile?.id ?? user?.id ?? null;
}

export function useDraftCopies(): DraftCopyStore | null {
  const userId = useSignedInUserId();
  return useMemo(() => (userId ? draftCopyStore({ scope: sessionStorageKey(), userId }) : null), [userId]);
}

async function writeCopy(copies: DraftCopyStore, read: () => Promise<DraftContent>) {
  try {
    const { draftId, baseVersion } = draftSession.state;
    const write = copies.beginWrite();
    write(await read(), draftId, baseVersion);
  } catch (error) {
    console.error('Draft fallback write failed:', loggableError(error));
  }
}

// Written a while after the last change, so that no later edit is missing from the copy.
export function useDraftCopyWriter(copies: DraftCopyStore | null, read: () => Promise<DraftContent>) {
  const { dirty, draftId, baseVersion, revision } = useDraftSessionState();
  const latestRead = useRef(read);
  latestRead.current = read;

  useEffect(() => {
    if (!dirty || !copies) return;
    const timer = setTimeout(() => void writeCopy(copies, latestRead.current), COPY_WRITE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [dirty, draftId, baseVersion, revision, read, copies]);

  useEffect(() => {
    if (!copies) return;
    return registerSwitchCheckpoint(() => (draftSession.state.dirty ? writeCopy(copies, latestRead.current) : Promise.resolve()));
  }, [copies]);

  useEffect(() => {
    if (!dirty) return;
    const prompt = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', prompt);
    return () => window.removeEventListener('beforeunload', prompt);
  }, [dirty]);
}

// While `holds()` is true every in-app navigation waits; the page shows its dialog for `blocked`
// and answers with proceed or stay.
export function useLeaveGuard(holds: () => boolean) {
  const latest = useRef(holds);
  latest.current = holds;
  const blocker = useBlocker(useCallback(() => latest.current(), []));
  return {
    blocked: blocker.state === 'blocked',
    proceed: () => blocker.proceed?.(),
    stay: () => blocker.reset?.(),
  };
}
