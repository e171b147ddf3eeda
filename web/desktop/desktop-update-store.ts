// The main window's knowledge of a desktop update: whether one is available, its version,
// whether it is being installed, and how to install it. The update checker writes it; the user
// menu and the update card read it. Until a checker is attached nothing is available.
import { useSyncExternalStore } from 'react';

export interface DesktopUpdateState {
  updateAvailable: boolean;
  version: string | null;
  installing: boolean;
}

export type DesktopUpdateInstaller = () => Promise<void>;

const NO_UPDATE: DesktopUpdateState = { updateAvailable: false, version: null, installing: false };

export class DesktopUpdateStore {
  #state: DesktopUpdateState = NO_UPDATE;
  #installer: DesktopUpdateInstaller | null = null;
  readonly #listeners = new Set<() => void>();

  getSnapshot = (): DesktopUpdateState => this.#state;

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  // The checker reports what it found and how to install it.
  report(found: { version: string } | null, installer: DesktopUpdateInstaller | null = null): void {
    this.#installer = found ? installer : null;
    this.#set(found ? { updateAvailable: true, version: found.version, installing: false } : NO_UPDATE);
  }

  // Runs at most one installation; without an available update it does nothing.
  install = async (): Promise<void> => {
    const installer = this.#installer;
    if (!this.#state.updateAvailable || this.#state.installing || !installer) return;
    this.#set({ ...this.#state, installing: true });
    try {
      await installer();
    } finally {
      this.#set({ ...this.#state, installing: false });
    }
  };

  #set(next: DesktopUpdateState): void {
    this.#state = next;
    for (const listener of [...this.#listeners]) listener();
  }
}

export const desktopUpdateStore = new DesktopUpdateStore();

export function useDesktopUpdate(store: DesktopUpdateStore = desktopUpdateStore) {
  const state = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
  return { ...state, install: store.install };
}
