// What an engine is given by its owner. Times pass as ISO text from the owner's clock.
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import type { PreviewLevel } from '../../app/contracts/notifications/previews';
import type { NotificationTarget } from '../../app/contracts/notifications/targets';
import type { NotificationEventStore } from '../store/notification-record';

export interface PresentationHandle {
  id: string;
}

export interface NotificationPresenter {
  present(model: SanitizedDisplayModel): Promise<PresentationHandle> | PresentationHandle;
  update(handle: PresentationHandle, model: SanitizedDisplayModel): Promise<void> | void;
  dismiss(handle: PresentationHandle): Promise<void> | void;
}

export interface DeviceState {
  // Nothing may be shown while true.
  locked: boolean;
  desktopDnd: { enabled: boolean; until: string | null };
  // Targets the user is looking at right now.
  focusedTargets: { organizationId: string; target: NotificationTarget }[];
  // The most detailed preview allowed per organisation; none: the preview as delivered.
  previewByOrganization: Readonly<Record<string, PreviewLevel | undefined>>;
}

export interface EngineClock {
  now(): string;
}

export interface ScheduledCheck {
  cancel(): void;
}

export interface EngineScheduler {
  // Runs `callback` once at `at` (at once when that has passed); cancel is idempotent.
  schedule(at: string, callback: () => void): ScheduledCheck;
}

export interface NotificationEngineDependencies {
  store: NotificationEventStore;
  presenter: NotificationPresenter;
  clock: EngineClock;
  scheduler: EngineScheduler;
  device: { state(): Promise<DeviceState> | DeviceState };
  sound: { play(model: SanitizedDisplayModel): Promise<void> | void };
  actions: { dispatch(action: SanitizedAction): Promise<void> | void };
}
