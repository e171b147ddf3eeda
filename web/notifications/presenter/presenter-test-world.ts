// A toast presenter over a recording toast window, for tests. The window answers "ready" after
// each creation unless told not to, and any call can be made to fail.
import { vi } from 'vitest';
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import { chatTarget, testDisplayModel, testUuid } from '../../app/contracts/notifications/notification-fixtures';
import type { ServiceToRendererMessage } from '../../app/contracts/notifications/window-messages';
import type { ToastCorner } from './toast-corner';
import { ToastPresenter, type LockState, type ToastPresenterDependencies } from './toast-presenter';

export interface PresenterWorld {
  presenter: ToastPresenter;
  sent: ServiceToRendererMessage[];
  created: ToastCorner[];
  destroyed: number;
  closed: string[];
  sounded: SanitizedDisplayModel[];
  dispatched: SanitizedAction[];
  native: SanitizedDisplayModel[];
  diagnostics: { code: string; details: unknown }[];
  windowAnswersReady: boolean;
  // This many of the next sends fail.
  failingSends: number;
  failNative: boolean;
}

export function presenterWorld(lockState: LockState = 'unlocked', overrides: Partial<ToastPresenterDependencies> = {}): PresenterWorld {
  let next = 0;
  const world: PresenterWorld = {
    presenter: undefined as unknown as ToastPresenter,
    sent: [],
    created: [],
    destroyed: 0,
    closed: [],
    sounded: [],
    dispatched: [],
    native: [],
    diagnostics: [],
    windowAnswersReady: true,
    failingSends: 0,
    failNative: false,
  };
  world.presenter = new ToastPresenter({
    renderer: {
      create(corner) {
        world.created.push(corner);
        if (world.windowAnswersReady) queueMicrotask(() => void world.presenter.handleRendererMessage({ version: 1, type: 'ready' }));
      },
      send(message) {
        if (world.failingSends > 0 && world.failingSends--) throw new Error('Toast renderer window is unavailable');
        world.sent.push(message);
      },
      destroy() {
        world.destroyed += 1;
      },
    },
    nativeFallback: {
      show(model) {
        if (world.failNative) throw new Error('no notification daemon');
        world.native.push(model);
      },
    },
    sound: { play: (model) => void world.sounded.push(model) },
    actions: { dispatch: (action) => void world.dispatched.push(action) },
    onPresentationClosed: (id) => world.closed.push(id),
    initialLockState: lockState,
    ids: () => `p${++next}`,
    diagnostics: (code, details) => world.diagnostics.push({ code, details }),
    ...overrides,
  });
  return world;
}

export function sentOfType<T extends ServiceToRendererMessage['type']>(world: PresenterWorld, type: T) {
  return world.sent.filter((message): message is Extract<ServiceToRendererMessage, { type: T }> => message.type === type);
}

// Lets every queued promise step and microtask run.
export async function settle(): Promise<void> {
  await vi.advanceTimersByTimeAsync(1);
}

// A toast of one organisation about conversation n, with open and mark-read actions.
export function organizationModel(organizationId: string, n: number, overrides: Partial<SanitizedDisplayModel> = {}): SanitizedDisplayModel {
  const scoped = { organizationId, target: chatTarget(n) };
  return testDisplayModel({
    organizationId,
    organizationName: organizationId,
    groupKey: `${organizationId}:${n}`,
    target: scoped,
    eventIds: [testUuid(n)],
    actions: [
      { type: 'open-target', target: scoped },
      { type: 'mark-read', target: scoped, eventId: testUuid(n) },
    ],
    ...overrides,
  });
}
