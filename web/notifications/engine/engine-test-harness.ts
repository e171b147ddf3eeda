// Fakes for engine tests. Each records the calls it received and can be told to fail the next one.
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import type { NotificationDelivery } from '../../app/contracts/notifications/deliveries';
import { sanitizedDisplayModelSchema, type SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import { TEST_ORGANIZATION_ID } from '../../app/contracts/notifications/notification-fixtures';
import type { DisplayState, NotificationEventStore, StoredDelivery } from '../store/notification-record';
import type { IncomingDelivery } from '../stream/incoming-delivery';
import type { DeviceState, EngineScheduler, NotificationPresenter, PresentationHandle } from './engine-dependencies';
import { NotificationEngine } from './notification-engine';

interface FakeRecord {
  organizationId: string;
  event: NotificationDelivery;
  state: DisplayState;
  displayedAt?: string;
}

export class FakeEventStore implements NotificationEventStore {
  readonly records = new Map<string, FakeRecord>();
  readonly calls: string[] = [];
  failNext: string | null = null;

  #key(organizationId: string, eventId: string) {
    return `${organizationId}:${eventId}`;
  }

  #enter(operation: string): void {
    this.calls.push(operation);
    if (this.failNext === operation) {
      this.failNext = null;
      throw new Error(`${operation} failed`);
    }
  }

  state(eventId: string, organizationId = TEST_ORGANIZATION_ID): FakeRecord | undefined {
    return this.records.get(this.#key(organizationId, eventId));
  }

  async accept(organizationId: string, event: NotificationDelivery) {
    this.#enter('accept');
    const key = this.#key(organizationId, event.eventId);
    if (this.records.has(key)) return 'duplicate' as const;
    this.records.set(key, { organizationId, event, state: 'pending' });
    return 'accepted' as const;
  }

  async markDisplayed(organizationId: string, eventId: string, at: string) {
    this.#enter('markDisplayed');
    const record = this.records.get(this.#key(organizationId, eventId));
    if (record) Object.assign(record, { state: 'displayed', displayedAt: at });
  }

  async markRingActive(organizationId: string, eventId: string) {
    this.#enter('markRingActive');
    const record = this.records.get(this.#key(organizationId, eventId));
    if (record?.event.kind === 'chat.call.rang') {
      record.state = 'active-ring';
      delete record.displayedAt;
    }
  }

  async activeRings(organizationId?: string) {
    this.#enter('activeRings');
    return this.#inState('active-ring', organizationId);
  }

  async pending(organizationId?: string) {
    this.#enter('pending');
    return this.#inState('pending', organizationId);
  }

  async prune(before: string) {
    this.#enter('prune');
    for (const [key, record] of this.records) {
      if (record.state === 'displayed' && (record.displayedAt ?? '') < before) this.records.delete(key);
    }
  }

  #inState(state: DisplayState, organizationId?: string): StoredDelivery[] {
    return [...this.records.values()]
      .filter((r) => r.state === state && (organizationId === undefined || r.organizationId === organizationId))
      .sort((a, b) => a.event.occurredAt.localeCompare(b.event.occurredAt) || a.event.eventId.localeCompare(b.event.eventId))
      .map(({ organizationId: owner, event }) => ({ organizationId: owner, event }));
  }
}

// Refuses what the desktop presenter refuses: a model outside the display-model schema.
export class FakePresenter implements NotificationPresenter {
  readonly shown = new Map<string, SanitizedDisplayModel>();
  readonly calls: { op: 'present' | 'update' | 'dismiss'; id: string; model?: SanitizedDisplayModel }[] = [];
  failNext: 'present' | 'update' | 'dismiss' | null = null;
  #next = 0;

  #enter(op: 'present' | 'update' | 'dismiss', id: string, model?: SanitizedDisplayModel) {
    this.calls.push({ op, id, model });
    if (this.failNext === op) {
      this.failNext = null;
      throw new Error(`${op} failed`);
    }
    if (model && !sanitizedDisplayModelSchema.safeParse(model).success) throw new Error('model refused');
  }

  async present(model: SanitizedDisplayModel): Promise<PresentationHandle> {
    const id = `p${++this.#next}`;
    this.#enter('present', id, model);
    this.shown.set(id, model);
    return { id };
  }

  async update(handle: PresentationHandle, model: SanitizedDisplayModel) {
    this.#enter('update', handle.id, model);
    this.shown.set(handle.id, model);
  }

  async dismiss(handle: PresentationHandle) {
    this.#enter('dismiss', handle.id);
    this.shown.delete(handle.id);
  }

  models(): SanitizedDisplayModel[] {
    return [...this.shown.values()];
  }
}

export class FakeScheduler implements EngineScheduler {
  readonly checks: { at: string; callback: () => void; cancelled: boolean }[] = [];

  schedule(at: string, callback: () => void) {
    const check = { at, callback, cancelled: false };
    this.checks.push(check);
    return {
      cancel: () => {
        check.cancelled = true;
      },
    };
  }

  active() {
    return this.checks.filter((check) => !check.cancelled);
  }

  // Runs every live check due at `now`, once each, as a timer would.
  fireDue(now: string): void {
    for (const check of this.active()) {
      if (check.at <= now) {
        check.cancelled = true;
        check.callback();
      }
    }
  }
}

export const NOW = '2026-08-01T14:12:40.000Z';

export function engineHarness() {
  const store = new FakeEventStore();
  const presenter = new FakePresenter();
  const scheduler = new FakeScheduler();
  const clock = { current: NOW, now: () => clock.current };
  const device: { current: DeviceState; state: () => Promise<DeviceState> } = {
    current: { locked: false, desktopDnd: { enabled: false, until: null }, focusedTargets: [], previewByOrganization: {} },
    state: async () => device.current,
  };
  const sound = { played: [] as SanitizedDisplayModel[], fail: false };
  // true fails the next dispatch; an action type, the next dispatch of that type.
  const actions = { dispatched: [] as SanitizedAction[], failNext: false as boolean | SanitizedAction['type'] };
  const engine = new NotificationEngine({
    store,
    presenter,
    clock,
    scheduler,
    device,
    sound: {
      play: async (model) => {
        sound.played.push(model);
        if (sound.fail) throw new Error('no audio');
      },
    },
    actions: {
      dispatch: async (action) => {
        actions.dispatched.push(action);
        if (actions.failNext === true || actions.failNext === action.type) {
          actions.failNext = false;
          throw new Error('dispatch failed');
        }
      },
    },
  });
  let cursor = 0;
  const deliver = (event: NotificationDelivery, extra: Partial<IncomingDelivery> = {}) =>
    engine.accept({ organizationId: TEST_ORGANIZATION_ID, cursor: String(++cursor), event, presentation: 'live', ...extra });
  return { engine, store, presenter, scheduler, clock, device, sound, actions, deliver };
}

// The fakes answer in microtasks, so one macrotask turn lets every queued step finish.
export async function settle(): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, 0));
}
