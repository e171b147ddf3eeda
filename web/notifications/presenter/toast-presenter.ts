// The one toast window of the service window: holds toasts while the screen is locked, folds
// them into one summary per organisation on unlock, (re)creates the window and replays what
// should be on screen, and falls back to system notifications when the window never comes up.
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import { MAX_DISPLAY_COUNT, sanitizedDisplayModelSchema, type SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import type { RendererToServiceMessage, ServiceToRendererMessage } from '../../app/contracts/notifications/window-messages';
import type { PresentationHandle } from '../engine/engine-dependencies';
import { collapseSuppressedToOrganizationSummaries, type PendingPresentation } from './lock-summaries';
import type { ToastCorner } from './toast-corner';

export type LockState = 'unknown' | 'locked' | 'unlocked';

export const RECOVERY_ATTEMPTS = 2;
export const READY_TIMEOUT_MS = 8000;

type Awaitable<T> = Promise<T> | T;

export interface ToastRenderer {
  create(corner: ToastCorner): Awaitable<void>;
  send(message: ServiceToRendererMessage): Awaitable<void>;
  destroy(): Awaitable<void>;
}

export type PresenterDiagnostic =
  | { code: 'renderer-error'; details: { code: string } }
  | { code: 'renderer-send-failed'; details: { presentationId: string } }
  | { code: 'renderer-attempt-failed'; details: { attempt: string } }
  | { code: 'native-fallback-failed'; details: { presentationId: string } };

export interface ToastPresenterDependencies {
  renderer: ToastRenderer;
  nativeFallback: { show(model: SanitizedDisplayModel): Awaitable<void> };
  sound: { play(model: SanitizedDisplayModel): Awaitable<void> };
  actions: { dispatch(action: SanitizedAction): Awaitable<void> };
  onPresentationClosed(presentationId: string): void;
  initialLockState?: LockState;
  position?: ToastCorner | (() => ToastCorner);
  readyTimeoutMs?: number;
  ids?: () => string;
  diagnostics?: (code: PresenterDiagnostic['code'], details: PresenterDiagnostic['details']) => void;
}

export class ToastPresenter {
  readonly #deps: ToastPresenterDependencies;
  readonly #pending = new Map<string, PendingPresentation>();
  readonly #consumedActions = new Set<string>();
  readonly #fallbackDelivered = new Set<string>();
  // Ids whose own present call has not answered yet, and those of them closed meanwhile.
  readonly #unanswered = new Set<string>();
  readonly #closedBeforeAnswer = new Set<string>();
  #lockState: LockState;
  #ready = false;
  #hasWindow = false;
  #readyResolver: ((arrived: boolean) => void) | null = null;
  #recovery: Promise<void> | null = null;
  #recoveryEpoch = 0;
  #disposed = false;

  constructor(dependencies: ToastPresenterDependencies) {
    this.#deps = dependencies;
    this.#lockState = dependencies.initialLockState ?? 'unknown';
  }

  async present(model: SanitizedDisplayModel): Promise<PresentationHandle> {
    const id = this.#deps.ids?.() ?? crypto.randomUUID();
    const valid = sanitizedDisplayModelSchema.parse(model);
    const unlocked = this.#lockState === 'unlocked';
    this.#pending.set(id, { model: valid, suppressedWhileLocked: !unlocked, sounded: false });
    this.#unanswered.add(id);
    try {
      if (unlocked) {
        this.#soundOnce(id);
        await this.#deliver(id, 'present');
      }
    } finally {
      this.#unanswered.delete(id);
      if (this.#closedBeforeAnswer.delete(id)) {
        // After the owners down the await chain have recorded the handle.
        setTimeout(() => this.#deps.onPresentationClosed(id), 0);
      }
    }
    return { id };
  }

  async update(handle: PresentationHandle, model: SanitizedDisplayModel): Promise<void> {
    const entry = this.#pending.get(handle.id);
    if (!entry) return;
    entry.model = sanitizedDisplayModelSchema.parse(model);
    if (this.#lockState === 'unlocked') await this.#deliver(handle.id, 'update');
  }

  async dismiss(handle: PresentationHandle): Promise<void> {
    this.#pending.delete(handle.id);
    this.#consumedActions.delete(handle.id);
    if (this.#ready) await this.#sendQuietly({ version: 1, type: 'dismiss', presentationId: handle.id });
  }

  async handleRendererMessage(message: RendererToServiceMessage): Promise<void> {
    if (this.#disposed) return;
    switch (message.type) {
      case 'ready':
        if (this.#lockState === 'unlocked') this.#ready = true;
        this.#endReadyWait(true);
        return;
      case 'error':
        this.#ready = false;
        this.#report({ code: 'renderer-error', details: { code: message.code } });
        await this.#askForRecovery();
        return;
      case 'dismiss':
        this.#pending.delete(message.presentationId);
        this.#consumedActions.delete(message.presentationId);
        this.#closed(message.presentationId);
        return;
      case 'action':
        await this.#dispatchOnce(message.presentationId, message.action);
        return;
    }
  }

  async setLockState(state: LockState): Promise<void> {
    const wasHeld = this.#lockState !== 'unlocked';
    this.#lockState = state;
    if (state !== 'unlocked') {
      this.#recoveryEpoch += 1;
      for (const entry of this.#pending.values()) entry.suppressedWhileLocked = true;
      if (this.#ready) await this.#sendQuietly({ version: 1, type: 'clear' });
      this.#ready = false;
      this.#endReadyWait(false);
      await this.#closeWindow();
      return;
    }
    if (!wasHeld) return;
    for (const id of collapseSuppressedToOrganizationSummaries(this.#pending, MAX_DISPLAY_COUNT)) this.#closed(id);
    for (const id of [...this.#pending.keys()]) this.#soundOnce(id);
    await this.#askForRecovery();
    if (!this.#ready && this.#pending.size > 0) await this.#askForRecovery();
  }

  async prepare(): Promise<void> {
    if (!this.#disposed && this.#lockState === 'unlocked') await this.#askForRecovery();
  }

  async dispose(): Promise<void> {
    if (this.#disposed) return;
    this.#disposed = true;
    this.#endReadyWait(true);
    await this.#recovery;
    await this.#closeWindow();
    this.#ready = false;
  }

  // --- delivery and recovery -----------------------------------------------------------------

  async #deliver(id: string, type: 'present' | 'update'): Promise<void> {
    const entry = this.#pending.get(id);
    if (!entry) return;
    if (!this.#ready) {
      await this.#askForRecovery();
      return;
    }
    try {
      await this.#deps.renderer.send({ version: 1, type, presentationId: id, model: entry.model });
    } catch {
      this.#ready = false;
      this.#report({ code: 'renderer-send-failed', details: { presentationId: id } });
      await this.#askForRecovery();
    }
  }

  async #askForRecovery(): Promise<void> {
    if (this.#disposed || this.#lockState !== 'unlocked') return;
    if (!this.#recovery) {
      this.#recovery = this.#recover(this.#recoveryEpoch).finally(() => {
        this.#recovery = null;
      });
    }
    await this.#recovery;
  }

  async #recover(epoch: number): Promise<void> {
    const current = () => !this.#disposed && this.#lockState === 'unlocked' && this.#recoveryEpoch === epoch;
    for (let attempt = 1; attempt <= RECOVERY_ATTEMPTS && current(); attempt += 1) {
      if (await this.#attempt(current)) return;
      this.#report({ code: 'renderer-attempt-failed', details: { attempt: String(attempt) } });
      await this.#closeWindow();
      this.#ready = false;
    }
    if (current()) await this.#fallBack();
  }

  async #attempt(current: () => boolean): Promise<boolean> {
    await this.#closeWindow();
    this.#ready = false;
    const ready = this.#waitForReady();
    try {
      await this.#deps.renderer.create(this.#corner());
      this.#hasWindow = true;
      if (!(await ready) || !current()) return false;
      for (const [presentationId, entry] of this.#pending) {
        await this.#deps.renderer.send({ version: 1, type: 'present', presentationId, model: entry.model });
      }
      return true;
    } catch {
      return false;
    } finally {
      this.#endReadyWait(false);
    }
  }

  #waitForReady(): Promise<boolean> {
    this.#endReadyWait(false);
    return new Promise<boolean>((resolve) => {
      const timer = setTimeout(() => this.#endReadyWait(false), this.#deps.readyTimeoutMs ?? READY_TIMEOUT_MS);
      this.#readyResolver = (arrived) => {
        clearTimeout(timer);
        this.#readyResolver = null;
        resolve(arrived);
      };
    });
  }

  #endReadyWait(arrived: boolean): void {
    this.#readyResolver?.(arrived);
  }

  #corner(): ToastCorner {
    const { position } = this.#deps;
    return (typeof position === 'function' ? position() : position) ?? 'bottom-right';
  }

  async #fallBack(): Promise<void> {
    for (const [id, entry] of [...this.#pending]) {
      if (this.#lockState !== 'unlocked') return;
      if (this.#fallbackDelivered.has(id)) continue;
      try {
        await this.#deps.nativeFallback.show(entry.model);
      } catch {
        this.#report({ code: 'native-fallback-failed', details: { presentationId: id } });
        continue;
      }
      this.#fallbackDelivered.add(id);
      this.#pending.delete(id);
      this.#closed(id);
    }
  }

  // --- actions, sound, helpers ---------------------------------------------------------------

  async #dispatchOnce(id: string, type: SanitizedAction['type']): Promise<void> {
    if (this.#consumedActions.has(id)) return;
    const action = this.#pending.get(id)?.model.actions.find((candidate) => candidate.type === type);
    if (!action) return;
    this.#consumedActions.add(id);
    this.#pending.delete(id);
    await this.#deps.actions.dispatch(action);
    if (this.#ready) await this.#sendQuietly({ version: 1, type: 'dismiss', presentationId: id });
    this.#closed(id);
  }

  #soundOnce(id: string): void {
    const entry = this.#pending.get(id);
    if (!entry || entry.sounded) return;
    entry.sounded = true;
    Promise.resolve()
      .then(() => this.#deps.sound.play(entry.model))
      .catch(() => undefined);
  }

  #closed(id: string): void {
    if (this.#unanswered.has(id)) this.#closedBeforeAnswer.add(id);
    else this.#deps.onPresentationClosed(id);
  }

  async #closeWindow(): Promise<void> {
    if (!this.#hasWindow) return;
    this.#hasWindow = false;
    try {
      await this.#deps.renderer.destroy();
    } catch {
      // A window that cannot be closed is made anew by the next attempt all the same.
    }
  }

  async #sendQuietly(message: ServiceToRendererMessage): Promise<void> {
    try {
      await this.#deps.renderer.send(message);
    } catch {
      // The card closes by itself; the next recovery replays what is pending.
    }
  }

  #report(diagnostic: PresenterDiagnostic): void {
    this.#deps.diagnostics?.(diagnostic.code, diagnostic.details);
  }
}
