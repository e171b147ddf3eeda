// The main window's knowledge of a desktop update: the newer release once the shell found one,
// whether the person closed the card, and the install action's phase and error. Inside the host
// the shell is asked every 10 seconds until it reports a release; in a browser nothing is asked.
import { useEffect, useSyncExternalStore } from 'react';
import { z } from 'zod';
import { isDesktopHost } from '../app/runtime/environment';
import { hostBridge } from './host-bridge';

export const UPDATE_POLL_INTERVAL_MS = 10_000;
export const NOTHING_TO_INSTALL = 'به\u200cروزرسانی\u200cای برای نصب وجود ندارد';
export const INSTALL_FAILED = 'نصب به\u200cروزرسانی ناموفق بود';

export const desktopUpdateInfoSchema = z.object({ version: z.string().min(1), currentVersion: z.string(), body: z.string().nullable() });
export type DesktopUpdateInfo = z.output<typeof desktopUpdateInfoSchema>;

export type InstallPhase = 'idle' | 'installing' | 'error';

export interface DesktopUpdateRecord {
  update: DesktopUpdateInfo | null;
  cardDismissed: boolean;
  installPhase: InstallPhase;
  errorMessage: string | null;
}

const INITIAL: DesktopUpdateRecord = { update: null, cardDismissed: false, installPhase: 'idle', errorMessage: null };

export interface DesktopUpdateHost {
  check(): Promise<DesktopUpdateInfo | null>;
  install(): Promise<unknown>;
}

function bridge() {
  const host = hostBridge();
  if (!host) throw new Error('The desktop host is not available');
  return host;
}

export const shellUpdateHost: DesktopUpdateHost = {
  check: async () => {
    const answer = await bridge().invoke('check_desktop_update');
    return answer === null ? null : desktopUpdateInfoSchema.parse(answer);
  },
  install: () => bridge().invoke('install_desktop_update'),
};

export class DesktopUpdateStore {
  #record: DesktopUpdateRecord = INITIAL;
  #check: Promise<DesktopUpdateInfo | null> | null = null;
  #polling = false;
  readonly #listeners = new Set<() => void>();
  readonly #host: DesktopUpdateHost;
  readonly #inHost: () => boolean;

  constructor(host: DesktopUpdateHost = shellUpdateHost, inHost: () => boolean = isDesktopHost) {
    this.#host = host;
    this.#inHost = inHost;
  }

  getSnapshot = (): DesktopUpdateRecord => this.#record;

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  };

  // Callers without force share one pending or finished check; a failed one is forgotten.
  checkDesktopUpdate = (force = false): Promise<DesktopUpdateInfo | null> => {
    if (!this.#inHost()) return Promise.resolve(null);
    if (force || !this.#check) {
      const check = this.#host.check().catch((error: unknown) => {
        console.error('Failed to check for desktop updates', error);
        if (this.#check === check) this.#check = null;
        throw error;
      });
      this.#check = check;
    }
    return this.#check;
  };

  startPolling = (intervalMs = UPDATE_POLL_INTERVAL_MS): void => {
    if (this.#polling || !this.#inHost()) return;
    this.#polling = true;
    let timer: ReturnType<typeof setInterval> | null = null;
    const tick = () => {
      if (this.#record.update) return;
      this.checkDesktopUpdate(true).then(
        (found) => {
          if (!found || this.#record.update) return;
          this.#merge({ update: found, installPhase: 'idle', errorMessage: null });
          if (timer !== null) clearInterval(timer);
        },
        () => undefined,
      );
    };
    timer = setInterval(tick, intervalMs);
    tick();
  };

  install = async (): Promise<void> => {
    this.#merge({ installPhase: 'installing', errorMessage: null });
    try {
      const answer = await this.#host.install();
      // A successful install ends the process, so any answer means nothing was installed.
      if (answer === false) this.#merge({ installPhase: 'error', errorMessage: NOTHING_TO_INSTALL });
    } catch (error) {
      console.error('Failed to install desktop update', error);
      this.#merge({ installPhase: 'error', errorMessage: error instanceof Error ? error.message : INSTALL_FAILED });
    }
  };

  dismissCard = (): void => this.#merge({ cardDismissed: true, errorMessage: null });

  #merge(change: Partial<DesktopUpdateRecord>): void {
    this.#record = { ...this.#record, ...change };
    for (const listener of [...this.#listeners]) listener();
  }
}

export const desktopUpdateStore = new DesktopUpdateStore();

export function useDesktopUpdate(store: DesktopUpdateStore = desktopUpdateStore) {
  const record = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
  useEffect(() => store.startPolling(), [store]);
  const updateAvailable = record.update !== null;
  return {
    ...record,
    updateAvailable,
    // The card stays open while installing, with its own installing look.
    cardOpen: updateAvailable && !record.cardDismissed,
    installing: record.installPhase === 'installing',
    dismissCard: store.dismissCard,
    install: store.install,
  };
}
