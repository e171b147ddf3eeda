// What the pages read of the signed-in state, through useAuth.
import { createContext, useContext } from 'react';
import type { OtpSendResponse, Profile, ProfileChanges, SignInResponse } from '../contracts/auth';
import type { SessionUser } from './session-store';

export interface AuthContextValue {
  user: SessionUser | null;
  profile: Profile | null;
  // True until the first session has been looked at.
  loading: boolean;
  // True while a sign-in, one-time-code check, session set-up or sign-out runs.
  loadingLogin: boolean;
  login(userName: string, password: string): Promise<void>;
  // Leaves the page for the sign-in provider; resolves once the navigation has been started.
  loginWithGoogle(): Promise<void>;
  sendOTP(phone: string): Promise<OtpSendResponse>;
  verifyOTP(phone: string, code: string): Promise<void>;
  setSession(answer: SignInResponse): Promise<void>;
  logout(): Promise<void>;
  // Forgets the signed-in state in memory, without touching storage or the service.
  clearAuthState(): void;
  // Both resolve with the stored profile, or null when nobody is signed in.
  refreshProfile(): Promise<Profile | null>;
  updateProfile(changes: ProfileChanges): Promise<Profile | null>;
}

export const AuthContext = createContext<AuthContextValue | null>(null);

export const USE_AUTH_OUTSIDE_PROVIDER = 'useAuth must be used within an AuthProvider';

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error(USE_AUTH_OUTSIDE_PROVIDER);
  return value;
}
