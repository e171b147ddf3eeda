// Turns one organisation's stream deliveries into toasts: records each delivery, filters repeats of
// online-only ones, decides whether and how much to show, groups by target, keeps at most three
// ordinary toasts (folding the rest into one overflow toast), rings calls until they expire and
// carries out a toast's actions. It draws nothing: display models go to the presenter.
import type { NotificationActionType } from '../../app/contracts/notifications/actions';
import { isRing, type NotificationDelivery } from '../../app/contracts/notifications/deliveries';
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import type { StoredDelivery } from '../store/notification-record';
import type { AcceptResult, IncomingDelivery } from '../stream/incoming-delivery';
import { buildDisplayModel, foldModels, mergeModels, type CombinedModel } from './display-models';
import type { NotificationEngineDependencies, PresentationHandle, ScheduledCheck } from './engine-dependencies';
import { NotificationEngineDisposedError } from './engine-errors';
import { decidePresentation, isLater, isPresentable } from './presentation-decision';
import { PresentationRegistry, type ShownToast } from './presentation-registry';
import { SerialChain } from './serial-chain';

// Online-only deliveries are never stored, so repeats are caught by a bounded memory of keys.
export const ONLINE_ONLY_DEDUPE_LIMIT = 4096;
export const MAX_ORDINARY_TOASTS = 3;

interface RingTimer {
  check: ScheduledCheck | null;
}

export class NotificationEngine {
  readonly #deps: NotificationEngineDependencies;
  readonly #registry = new PresentationRegistry();
  readonly #onlineOnlySeen = new Set<string>();
  readonly #ringTimers = new Map<string, RingTimer>();
  readonly #chain = new SerialChain();
  #disposed = false;
  #generation = 0;

  constructor(dependencies: NotificationEngineDependencies) {
    this.#deps = dependencies;
  }

  async accept(incoming: IncomingDelivery): Promise<AcceptResult> {
    const live = this.#liveCheck();
    const { organizationId, event, cursor } = incoming;
    if (incoming.delivery === 'online-only') {
      const key = `${organizationId}:${event.eventId}`;
      const duplicate = this.#onlineOnlySeen.has(key);
      if (!duplicate) {
        this.#onlineOnlySeen.add(key);
        if (this.#onlineOnlySeen.size > ONLINE_ONLY_DEDUPE_LIMIT) {
          const oldest = this.#onlineOnlySeen.values().next().value;
          if (oldest !== undefined) this.#onlineOnlySeen.delete(oldest);
        }
        if (isPresentable(incoming, this.#now())) this.#queuePresentation({ organizationId, event }, false);
      }
      return { accepted: !duplicate, duplicate, ackCursor: cursor };
    }
    const outcome = await this.#deps.store.accept(organizationId, event);
    live();
    if (outcome === 'accepted') {
      const now = this.#now();
      if (isPresentable(incoming, now)) {
        this.#queuePresentation({ organizationId, event }, true);
      } else {
        await this.#deps.store.markDisplayed(organizationId, event.eventId, now);
        live();
      }
    }
    return { accepted: outcome === 'accepted', duplicate: outcome === 'duplicate', ackCursor: cursor };
  }

  // Shows what the store still holds: rings that still ring, then pending deliveries, oldest
  // first. The age limit does not apply here.
  async drain(organizationId?: string): Promise<void> {
    const live = this.#liveCheck();
    await this.#chain.idle();
    live();
    const now = this.#now();
    for (const ring of this.#registry.rings()) {
      if (!isLater(ring.model.expiresAt ?? now, now)) await this.#endRing(ring.model, now);
      live();
    }
    for (const { organizationId: owner, event } of await this.#deps.store.activeRings(organizationId)) {
      live();
      await this.#restoreRing(owner, event, live);
    }
    const pending = await this.#deps.store.pending(organizationId);
    for (const entry of pending) {
      live();
      await this.#presentDelivery(entry, true);
    }
    live();
  }

  // A ring is not dismissed this way: it ends when it expires, is answered or declined, or removed.
  async dismiss(handle: PresentationHandle): Promise<void> {
    this.#liveCheck();
    const toast = this.#registry.get(handle.id);
    if (!toast || toast.model.kind === 'ring') return;
    this.#registry.remove(handle.id);
    await this.#deps.presenter.dismiss(toast.handle);
  }

  // The server read these alerts: their ordinary toasts go, and their pending records count as shown.
  async suppressReadAlerts(alertIds: string[]): Promise<string[]> {
    const live = this.#liveCheck();
    if (alertIds.length === 0) return [];
    const read = new Set(alertIds);
    const dismissed: string[] = [];
    for (const toast of this.#registry.ordinary()) {
      const readAction = toast.model.actions.some(
        (action) => action.type === 'mark-read' && action.alertId !== undefined && read.has(action.alertId),
      );
      if (!readAction) continue;
      this.#registry.remove(toast.handle.id);
      dismissed.push(toast.handle.id);
      await this.#dismissQuietly(toast);
      live();
    }
    const now = this.#now();
    for (const { organizationId, event } of await this.#deps.store.pending()) {
      live();
      if (event.alertId !== undefined && read.has(event.alertId)) {
        await this.#deps.store.markDisplayed(organizationId, event.eventId, now);
      }
    }
    live();
    return dismissed;
  }

  // The server withdrew these deliveries: every toast holding one goes whole, and their records
  // count as shown.
  async removeEvents(organizationId: string, eventIds: string[]): Promise<string[]> {
    const live = this.#liveCheck();
    if (eventIds.length === 0) return [];
    await this.#chain.idle();
    live();
    const removed = new Set(eventIds);
    const dismissed: string[] = [];
    for (const toast of [...this.#registry.ordinary(organizationId), ...this.#registry.rings(organizationId)]) {
      if (!toast.model.eventIds.some((id) => removed.has(id))) continue;
      if (toast.model.kind === 'ring') this.#cancelRingTimer(toast.model);
      this.#registry.remove(toast.handle.id);
      dismissed.push(toast.handle.id);
      await this.#dismissQuietly(toast);
      live();
    }
    const now = this.#now();
    const records = [
      ...(await this.#deps.store.pending(organizationId)),
      ...(await this.#deps.store.activeRings(organizationId)),
    ];
    live();
    const marked = new Set<string>();
    for (const { event } of records) {
      if (!removed.has(event.eventId) || marked.has(event.eventId)) continue;
      marked.add(event.eventId);
      await this.#deps.store.markDisplayed(organizationId, event.eventId, now);
      live();
    }
    return dismissed;
  }

  // The presenter saw a toast close by itself; a ring closed this way keeps its stored state.
  releaseClosedPresentation(handle: PresentationHandle): void {
    if (this.#disposed) return;
    const toast = this.#registry.get(handle.id);
    if (!toast) return;
    if (toast.model.kind === 'ring') this.#cancelRingTimer(toast.model);
    this.#registry.remove(handle.id);
  }

  async perform(handle: PresentationHandle, actionType: NotificationActionType): Promise<void> {
    const live = this.#liveCheck();
    const toast = this.#registry.get(handle.id);
    const action = toast?.model.actions.find((candidate) => candidate.type === actionType);
    if (!toast || !action) return;
    await this.#deps.actions.dispatch(action);
    live();
    if (toast.model.kind === 'ring' && (actionType === 'answer-ring' || actionType === 'decline-ring')) {
      await this.#endRing(toast.model, this.#now());
      live();
      return;
    }
    // The target is open by now: a read mark that fails is reported, but the toast has done its
    // work and goes all the same.
    const markReadFailure = actionType === 'open-target' ? await this.#markReadAfterOpening(toast.model) : null;
    live();
    await this.dismiss(handle);
    if (markReadFailure) throw markReadFailure.error;
  }

  // Null when the toast has no read mark or the mark went through.
  async #markReadAfterOpening(model: SanitizedDisplayModel): Promise<{ error: unknown } | null> {
    const markRead = model.actions.find((candidate) => candidate.type === 'mark-read');
    if (!markRead) return null;
    try {
      await this.#deps.actions.dispatch(markRead);
      return null;
    } catch (error) {
      return { error };
    }
  }

  async prune(before: string): Promise<void> {
    const live = this.#liveCheck();
    await this.#deps.store.prune(before);
    live();
  }

  // Shown toasts stay: the owner clears them.
  dispose(): void {
    if (this.#disposed) return;
    this.#disposed = true;
    this.#generation += 1;
    for (const timer of this.#ringTimers.values()) timer.check?.cancel();
    this.#ringTimers.clear();
  }

  // --- presenting ----------------------------------------------------------------------------

  #queuePresentation(entry: StoredDelivery, marking: boolean): void {
    const generation = this.#generation;
    this.#chain.run(async () => {
      if (this.#disposed || generation !== this.#generation) return;
      try {
        await this.#presentDelivery(entry, marking);
      } catch (error) {
        if (!(error instanceof NotificationEngineDisposedError)) throw error;
      }
    });
  }

  // One delivery, from decision to toast. Presenter failures leave the record pending; store
  // failures propagate (the chain swallows them, drain reports them).
  async #presentDelivery({ organizationId, event }: StoredDelivery, marking: boolean): Promise<void> {
    const live = this.#liveCheck();
    const store = this.#deps.store;
    const now = this.#now();
    const markShown = async (eventIds: string[]) => {
      if (!marking) return;
      for (const eventId of eventIds) {
        await store.markDisplayed(organizationId, eventId, now);
        live();
      }
    };
    if (isRing(event) && !isLater(event.expiresAt, now)) {
      await markShown([event.eventId]);
      return;
    }
    const device = await this.#deps.device.state();
    live();
    const decision = decidePresentation(event, organizationId, device, now);
    if (!decision.present) {
      await markShown([event.eventId]);
      return;
    }
    const model = buildDisplayModel(organizationId, event, decision.preview);
    if (model.kind === 'ring') {
      if (!this.#registry.byGroupKey(model.groupKey)) {
        if (!(await this.#tryPresenting(() => this.#presentRing(model, live)))) return;
      }
      this.#startRingTimer(model);
      if (marking) {
        await store.markRingActive(organizationId, event.eventId);
        live();
      }
      return;
    }
    let dropped: string[] = [];
    if (!(await this.#tryPresenting(async () => (dropped = await this.#place(model, live))))) return;
    await markShown([event.eventId, ...dropped]);
  }

  async #tryPresenting(present: () => Promise<unknown>): Promise<boolean> {
    try {
      await present();
      return true;
    } catch (error) {
      if (error instanceof NotificationEngineDisposedError) throw error;
      console.error('Notification presenter failed', error);
      return false;
    }
  }

  // Merge into the toast of the same target, else a new toast while fewer than three are shown,
  // else fold into the overflow toast. Answers the event ids that no longer fit in the toast.
  async #place(model: SanitizedDisplayModel, live: () => void): Promise<string[]> {
    const sameTarget = this.#registry.byGroupKey(model.groupKey);
    if (sameTarget && sameTarget.model.kind === 'notification') {
      return this.#replaceShown(sameTarget, mergeModels(sameTarget.model, model), live);
    }
    const ordinary = this.#registry.ordinary();
    if (ordinary.length < MAX_ORDINARY_TOASTS) {
      const handle = await this.#deps.presenter.present(model);
      live();
      this.#registry.add(handle, model);
      this.#playSound(model);
      return [];
    }
    const own = this.#registry.ordinary(model.organizationId);
    const into = own.find((toast) => toast.model.kind === 'overflow') ?? own[0] ?? ordinary[0];
    if (!into) throw new Error('No toast to fold into');
    return this.#replaceShown(into, foldModels(into.model, model), live);
  }

  // The registry changes only once the presenter took the new model.
  async #replaceShown(toast: ShownToast, combined: CombinedModel, live: () => void): Promise<string[]> {
    await this.#deps.presenter.update(toast.handle, combined.model);
    live();
    this.#registry.replace(toast.handle.id, combined.model);
    this.#playSound(combined.model);
    return combined.dropped;
  }

  // A ring makes room by dismissing the oldest ordinary toast; it never counts towards the three.
  async #presentRing(model: SanitizedDisplayModel, live: () => void): Promise<void> {
    const oldest = this.#registry.ordinary()[0];
    if (oldest) {
      await this.#deps.presenter.dismiss(oldest.handle);
      live();
      this.#registry.remove(oldest.handle.id);
    }
    const handle = await this.#deps.presenter.present(model);
    live();
    this.#registry.add(handle, model);
    this.#playSound(model);
  }

  // A stored ring that still rings gets its timer back, and its toast when it may be shown.
  async #restoreRing(organizationId: string, event: NotificationDelivery, live: () => void): Promise<void> {
    const model = buildDisplayModel(organizationId, event, event.preview);
    const now = this.#now();
    if (!isLater(model.expiresAt ?? now, now)) {
      await this.#endRing(model, now);
      return;
    }
    this.#startRingTimer(model);
    if (this.#registry.byGroupKey(model.groupKey)) return;
    const device = await this.#deps.device.state();
    live();
    const decision = decidePresentation(event, organizationId, device, now);
    if (!decision.present) return;
    const shown = buildDisplayModel(organizationId, event, decision.preview);
    await this.#tryPresenting(() => this.#presentRing(shown, live));
  }

  // --- rings ---------------------------------------------------------------------------------

  #ringKey(model: SanitizedDisplayModel): string {
    return `${model.organizationId}:${model.eventIds[0]}`;
  }

  #startRingTimer(model: SanitizedDisplayModel): void {
    const expiresAt = model.expiresAt;
    if (expiresAt === undefined) return;
    this.#cancelRingTimer(model);
    const key = this.#ringKey(model);
    const generation = this.#generation;
    const timer: RingTimer = { check: null };
    this.#ringTimers.set(key, timer);
    timer.check = this.#deps.scheduler.schedule(expiresAt, () => {
      if (this.#disposed || generation !== this.#generation || this.#ringTimers.get(key) !== timer) return;
      const now = this.#now();
      // The scheduler's timers and the clock may disagree; check again rather than end early.
      if (isLater(expiresAt, now)) {
        this.#startRingTimer(model);
        return;
      }
      this.#endRing(model, now).catch((error: unknown) => console.error('Notification ring end failed', error));
    });
  }

  #cancelRingTimer(model: SanitizedDisplayModel): void {
    const key = this.#ringKey(model);
    this.#ringTimers.get(key)?.check?.cancel();
    this.#ringTimers.delete(key);
  }

  async #endRing(model: SanitizedDisplayModel, at: string): Promise<void> {
    this.#cancelRingTimer(model);
    const shown = this.#registry.byGroupKey(model.groupKey);
    if (shown) {
      this.#registry.remove(shown.handle.id);
      await this.#dismissQuietly(shown);
    }
    for (const eventId of model.eventIds) await this.#deps.store.markDisplayed(model.organizationId, eventId, at);
  }

  // --- helpers -------------------------------------------------------------------------------

  async #dismissQuietly(toast: ShownToast): Promise<void> {
    try {
      await this.#deps.presenter.dismiss(toast.handle);
    } catch (error) {
      console.error('Notification presenter failed to dismiss', error);
    }
  }

  #playSound(model: SanitizedDisplayModel): void {
    try {
      Promise.resolve(this.#deps.sound.play(model)).catch(() => {});
    } catch {
      // A missing sound never stops a toast.
    }
  }

  #now(): string {
    return this.#deps.clock.now();
  }

  // Fails at once when disposed, and answers a check that fails once disposal has happened.
  #liveCheck(): () => void {
    const generation = this.#generation;
    const check = () => {
      if (this.#disposed || generation !== this.#generation) throw new NotificationEngineDisposedError();
    };
    check();
    return check;
  }
}
