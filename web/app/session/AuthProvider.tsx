// The signed-in state of the page: follows the session store (its own writes and other windows'
// through storage events), signs in and out, keeps the profile, and reacts to a lost session and
// to a demanded password change.
import type { QueryClient } from '@tanstack/react-query';
import { getDefaultStore } from 'jotai';
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { announceOrganizationProfilesChanged } from '../../notifications/organizations/service-messages';
import { loggableError } from '../api/loggable-error';
import { forgetDraftCopiesOf } from '../mail/compose/draft-copy';
import { readAnswer } from '../api/unreadable-answer';
import { queryClient as sharedQueryClient } from '../boot/query-client';
import { signInResponseSchema, type Profile, type ProfileChanges, type SignInResponse } from '../contracts/auth';
import { activeServerId, organizationVault, saveActiveServerProfile } from '../organizations/organization-store';
import { isOrganizationFlowHeld } from '../organizations/state';
import { isDesktopHost } from '../runtime/environment';
import { isRuntimeConfigured } from '../runtime/runtime-config';
import { PASSWORD_CHANGE_REQUIRED_EVENT, SESSION_EXPIRED_EVENT } from './api-client-config';
import { AuthContext, type AuthContextValue } from './auth-context';
import {
  changeProfile,
  providerSignInUrl,
  readProfile,
  sendOneTimeCode,
  signInWithPassword,
  verifyOneTimeCode,
} from './auth-endpoints';
import { CHANGE_PASSWORD_PATH, PANEL_PATH, SIGN_IN_PATH } from './auth-guard';
import { sessionMessages } from './messages';
import { endSessionAtService } from './end-session';
import { dropPersonQueries } from './person-queries';
import { createPkcePair, storeOAuthVerifier } from './pkce';
import { clearStoredSession, readStoredSession, saveSessionTokens, subscribeSession, type SessionUser, type StoredSession } from './session-store';
import { mapSignInError, signInFailureText } from './sign-in-errors';
import { isAuthenticatedAtom } from './state';

export const PROFILE_LOAD_DELAY_MS = 500;

export interface UserOutbox {
  countUserOps(userId: string): Promise<number>;
  runReplayAsLeader(userId: string): Promise<void>;
  clearPersistedQueries(userId: string): Promise<void>;
}

// Sign-out delivers the person's queued writes first, then removes their saved cache.
// The offline database code is loaded on first use, not with the first page.
const pageOutbox = () => import('../outbox/outbox').then((module) => module.outbox);
const userOutbox: UserOutbox = {
  countUserOps: async (userId) => (await pageOutbox()).countUserOps(userId),
  runReplayAsLeader: async (userId) => (await pageOutbox()).runReplayAsLeader(userId),
  clearPersistedQueries: async (userId) => (await import('../outbox/query-persister')).clearPersistedQueries(userId),
};

export interface PageLocation {
  // Both are full page loads.
  replace(path: string): void;
  assign(url: string): void;
}

const windowLocation: PageLocation = {
  replace: (path) => window.location.replace(path),
  assign: (url) => window.location.assign(url),
};

type JotaiStore = ReturnType<typeof getDefaultStore>;

export interface AuthProviderProps {
  children?: ReactNode;
  queryClient?: QueryClient;
  outbox?: UserOutbox;
  pageLocation?: PageLocation;
  store?: JotaiStore;
}

interface AuthState {
  user: SessionUser | null;
  profile: Profile | null;
  authenticated: boolean;
  loading: boolean;
}

const SIGNED_OUT: AuthState = { user: null, profile: null, authenticated: false, loading: false };

export function sessionUserFrom(profile: Profile): SessionUser {
  return {
    id: profile.id,
    email: profile.email,
    ...(profile.fullName !== null ? { full_name: profile.fullName } : {}),
    ...(profile.avatarUrl !== null ? { avatar_url: profile.avatarUrl } : {}),
  };
}

// The provider's address is a page the window is sent to: nothing but a web address may go there.
function providerAddress(url: string): string {
  const parsed = new URL(url, window.location.href);
  if (parsed.protocol !== 'https:' && parsed.protocol !== 'http:') throw new Error('Refused sign-in provider address');
  return parsed.href;
}

function asError(error: unknown, fallback: string): Error {
  return error instanceof Error ? error : new Error(fallback);
}

export function AuthProvider({
  children,
  queryClient = sharedQueryClient,
  outbox = userOutbox,
  pageLocation = windowLocation,
  store = getDefaultStore(),
}: AuthProviderProps) {
  const [state, setState] = useState<AuthState>({ ...SIGNED_OUT, loading: true });
  const [loadingLogin, setLoadingLogin] = useState(false);
  const userRef = useRef<SessionUser | null>(null);
  // The lost-session handling runs once per signed-in user.
  const lostSessionArmed = useRef(true);
  const profileLoad = useRef<{ timer: ReturnType<typeof setTimeout> | null; generation: number }>({ timer: null, generation: 0 });

  const cancelProfileLoad = useCallback(() => {
    const load = profileLoad.current;
    if (load.timer !== null) clearTimeout(load.timer);
    load.timer = null;
    load.generation += 1;
    return load.generation;
  }, []);

  const publish = useCallback(
    (next: AuthState | ((previous: AuthState) => AuthState)) => {
      setState((previous) => {
        const value = typeof next === 'function' ? next(previous) : next;
        const before = previous.user?.id ?? null;
        const after = value.user?.id ?? null;
        if (after !== null && after !== before) lostSessionArmed.current = true;
        userRef.current = value.user;
        return value;
      });
    },
    [],
  );

  // Mirrors the state for the guards; written after React has settled it.
  useEffect(() => {
    store.set(isAuthenticatedAtom, state.authenticated);
  }, [store, state.authenticated]);

  const handleSession = useCallback(
    (session: StoredSession | null) => {
      const generation = cancelProfileLoad();
      const user = session?.user ?? null;
      if ((isDesktopHost() && !isRuntimeConfigured()) || user === null) {
        userRef.current = null;
        publish(SIGNED_OUT);
        return;
      }
      userRef.current = user;
      publish((previous) => ({
        user,
        profile: previous.user?.id === user.id ? previous.profile : null,
        authenticated: true,
        loading: false,
      }));
      profileLoad.current.timer = setTimeout(() => {
        profileLoad.current.timer = null;
        readProfile.request().then(
          (profile) => {
            if (profileLoad.current.generation === generation) publish((previous) => ({ ...previous, profile }));
          },
          (error: unknown) => {
            console.error('Failed to load profile:', loggableError(error));
            if (profileLoad.current.generation === generation) publish((previous) => ({ ...previous, profile: null }));
          },
        );
      }, PROFILE_LOAD_DELAY_MS);
    },
    [cancelProfileLoad, publish],
  );

  useEffect(() => {
    const unsubscribe = subscribeSession(handleSession);
    handleSession(readStoredSession());
    return () => {
      unsubscribe();
      cancelProfileLoad();
    };
  }, [handleSession, cancelProfileLoad]);

  const dropCurrentPerson = useCallback(() => {
    const user = userRef.current;
    if (user) dropPersonQueries(queryClient, user.id);
    return user;
  }, [queryClient]);

  const clearAuthState = useCallback(() => {
    dropCurrentPerson();
    cancelProfileLoad();
    userRef.current = null;
    publish(SIGNED_OUT);
    setLoadingLogin(false);
  }, [dropCurrentPerson, cancelProfileLoad, publish]);

  const applySignIn = useCallback(
    async (answer: SignInResponse) => {
      const previous = readStoredSession()?.user;
      if (previous && previous.id !== answer.user.id) dropPersonQueries(queryClient, previous.id);
      const desktop = isDesktopHost();
      if (desktop) {
        await saveActiveServerProfile(
          {
            lastUserId: answer.user.id,
            lastUserEmail: answer.user.email,
            ...(answer.user.fullName !== null ? { lastUserName: answer.user.fullName } : {}),
            ...(answer.user.avatarUrl !== null ? { lastUserAvatarUrl: answer.user.avatarUrl } : {}),
          },
          { notifyNotificationService: false },
        );
        const active = activeServerId();
        if (active !== null) await organizationVault().setActiveOrganization(active);
      }
      const user = sessionUserFrom(answer.user);
      saveSessionTokens({
        access_token: answer.accessToken,
        refresh_token: answer.refreshToken,
        expires_in: answer.expiresIn,
        user,
      });
      const active = activeServerId();
      if (desktop && active !== null) {
        announceOrganizationProfilesChanged(active).catch((error: unknown) =>
          console.error('Failed to reconcile the Desktop notification Session', loggableError(error)),
        );
      }
      cancelProfileLoad();
      userRef.current = user;
      publish({ user, profile: answer.user, authenticated: true, loading: false });
    },
    [queryClient, cancelProfileLoad, publish],
  );

  const login = useCallback(
    async (userName: string, password: string) => {
      setLoadingLogin(true);
      try {
        await applySignIn(await signInWithPassword.request({ email: userName, password }));
      } catch (error) {
        throw mapSignInError(error, sessionMessages.wrongCredentials);
      } finally {
        setLoadingLogin(false);
      }
    },
    [applySignIn],
  );

  const verifyOTP = useCallback(
    async (phone: string, code: string) => {
      setLoadingLogin(true);
      try {
        await applySignIn(await verifyOneTimeCode.request({ phone, code }));
      } catch (error) {
        throw mapSignInError(error, sessionMessages.invalidCode);
      } finally {
        setLoadingLogin(false);
      }
    },
    [applySignIn],
  );

  const sendOTP = useCallback(async (phone: string) => {
    try {
      return await sendOneTimeCode.request({ phone });
    } catch (error) {
      throw new Error(signInFailureText(error), { cause: error });
    }
  }, []);

  const setSession = useCallback(
    async (answer: SignInResponse) => {
      setLoadingLogin(true);
      try {
        await applySignIn(readAnswer(signInResponseSchema, answer, 'setSession'));
      } catch (error) {
        throw asError(mapSignInError(error, sessionMessages.wrongCredentials), 'Failed to set session');
      } finally {
        setLoadingLogin(false);
      }
    },
    [applySignIn],
  );

  const loginWithGoogle = useCallback(async () => {
    setLoadingLogin(true);
    try {
      const pair = await createPkcePair();
      const { url } = await providerSignInUrl.request({ redirectTo: PANEL_PATH, browserChallenge: pair.challenge });
      const address = providerAddress(url);
      const state = new URL(address).searchParams.get('state');
      if (!state) throw new Error('Missing OAuth state');
      storeOAuthVerifier(state, pair.verifier);
      pageLocation.assign(address);
    } catch (error) {
      setLoadingLogin(false);
      throw new Error(signInFailureText(error), { cause: error });
    }
  }, [pageLocation]);

  const logout = useCallback(async () => {
    setLoadingLogin(true);
    // Requests still in flight are refused once the service has ended the session; that is this
    // sign-out, not a lost session, so it must not reload the page under the caller.
    lostSessionArmed.current = false;
    try {
      const user = dropCurrentPerson();
      // The next person on this browser must find no trace of this person's unsent mail.
      if (user) forgetDraftCopiesOf(user.id);
      // Queued writes go out while the session still opens the service.
      if (user) {
        try {
          if ((await outbox.countUserOps(user.id)) > 0) await outbox.runReplayAsLeader(user.id).catch(() => undefined);
        } catch (error) {
          console.error('Offline cache cleanup on logout failed:', loggableError(error));
        }
      }
      await endSessionAtService();
      if (user) {
        await outbox.clearPersistedQueries(user.id).catch((error: unknown) =>
          console.error('Offline cache cleanup on logout failed:', loggableError(error)),
        );
      }
      cancelProfileLoad();
      userRef.current = null;
      publish(SIGNED_OUT);
      clearStoredSession();
    } catch (error) {
      console.error('Logout error:', loggableError(error));
      throw error;
    } finally {
      setLoadingLogin(false);
    }
  }, [outbox, dropCurrentPerson, cancelProfileLoad, publish]);

  const refreshProfile = useCallback(async () => {
    if (!userRef.current) return null;
    try {
      const profile = await readProfile.request();
      publish((previous) => ({ ...previous, profile }));
      return profile;
    } catch (error) {
      console.error('Failed to refresh profile:', loggableError(error));
      throw error;
    }
  }, [publish]);

  const updateProfile = useCallback(
    async (changes: ProfileChanges) => {
      if (!userRef.current) return null;
      try {
        const profile = await changeProfile.request(changes);
        publish((previous) => ({ ...previous, profile }));
        return profile;
      } catch (error) {
        console.error('Failed to update profile:', loggableError(error));
        throw error;
      }
    },
    [publish],
  );

  // A lost session signs the page out once per user, except while an organisation is being
  // added (its sign-in step replaces the session on purpose). The expired person's saved cache
  // is removed before the page is left.
  useEffect(() => {
    const onSessionExpired = () => {
      if (!lostSessionArmed.current || isOrganizationFlowHeld(store)) return;
      lostSessionArmed.current = false;
      const expired = userRef.current ?? readStoredSession()?.user ?? null;
      clearStoredSession();
      clearAuthState();
      const cleanup = expired
        ? outbox.clearPersistedQueries(expired.id).catch((error: unknown) => console.error('Expired Session cache cleanup failed:', loggableError(error)))
        : Promise.resolve();
      void cleanup.then(() => pageLocation.replace(SIGN_IN_PATH));
    };
    const onPasswordChangeRequired = () => pageLocation.replace(CHANGE_PASSWORD_PATH);
    window.addEventListener(SESSION_EXPIRED_EVENT, onSessionExpired);
    window.addEventListener(PASSWORD_CHANGE_REQUIRED_EVENT, onPasswordChangeRequired);
    return () => {
      window.removeEventListener(SESSION_EXPIRED_EVENT, onSessionExpired);
      window.removeEventListener(PASSWORD_CHANGE_REQUIRED_EVENT, onPasswordChangeRequired);
    };
  }, [store, outbox, pageLocation, clearAuthState]);

  const value = useMemo<AuthContextValue>(
    () => ({
      user: state.user,
      profile: state.profile,
      loading: state.loading,
      loadingLogin,
      login,
      loginWithGoogle,
      sendOTP,
      verifyOTP,
      setSession,
      logout,
      clearAuthState,
      refreshProfile,
      updateProfile,
    }),
    [state, loadingLogin, login, loginWithGoogle, sendOTP, verifyOTP, setSession, logout, clearAuthState, refreshProfile, updateProfile],
  );

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
