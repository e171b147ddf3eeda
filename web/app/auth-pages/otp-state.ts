// The one-time-code page remembers the number and the code's expiry across a reload, for as
// long as the code is valid.
import { z } from 'zod';
import { readStorage, removeStorage, writeStorage } from '../runtime/safe-storage';

export const OTP_STATE_KEY = 'otp_state';

const otpStateSchema = z.object({ phone: z.string().min(1), expiresAt: z.string().min(1) });
export type OtpState = z.output<typeof otpStateSchema>;

export interface RestoredOtpState extends OtpState {
  secondsLeft: number;
}

// A started second counts as whole.
export function secondsUntil(expiresAt: string, now: number): number {
  const end = Date.parse(expiresAt);
  if (Number.isNaN(end)) return 0;
  return Math.max(0, Math.ceil((end - now) / 1000));
}

// The stored state while its code is still valid; an expired or unreadable one is removed.
export function restoreOtpState(now: number = Date.now()): RestoredOtpState | null {
  const stored = readStorage(OTP_STATE_KEY);
  if (stored === null) return null;
  let state: OtpState;
  try {
    state = otpStateSchema.parse(JSON.parse(stored));
  } catch (error) {
    console.error('Failed to parse OTP state:', error);
    removeStorage(OTP_STATE_KEY);
    return null;
  }
  const secondsLeft = secondsUntil(state.expiresAt, now);
  if (secondsLeft <= 0) {
    removeStorage(OTP_STATE_KEY);
    return null;
  }
  return { ...state, secondsLeft };
}

export function storeOtpState(state: OtpState): void {
  writeStorage(OTP_STATE_KEY, JSON.stringify(state));
}

export function clearOtpState(): void {
  removeStorage(OTP_STATE_KEY);
}

export function hasExpired(expiresAt: string | null, now: number = Date.now()): boolean {
  return expiresAt === null || secondsUntil(expiresAt, now) <= 0;
}
