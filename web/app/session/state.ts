// Application-wide sign-in flag. Written only by AuthProvider; the route guards read it.
import { atom } from 'jotai';

export const isAuthenticatedAtom = atom(false);
