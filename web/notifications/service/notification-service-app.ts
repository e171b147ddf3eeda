// The hidden notification-service window: wires vault recovery, organisation clients, engines,
// stores and the toast presenter together, answers the main window and the shell, and publishes
// the connection states to the main window and the tray picture to the shell.
import {
  IPC_EVENTS,
  parseIpcMessage,
  type MainToServiceMessage,
  type OrganizationConnectionState,
  type RuntimeProfileSummary,
  type ServiceToMainMessage,
} from '../../app/contracts/notifications/window-messages';
import { THEME_STORAGE_KEY } from '../../app/kit/theme/theme-storage-key';
import { readThemeChoice } from '../../app/runtime/theme-choice';
import type { StoredSession } from '../../app/session/session-store';
import type { HostBridge, HostEvent } from '../../desktop/host-bridge';
import type { RefreshCoordinatorLike } from '../clients/coordinated-refresh';
import { NotificationConnectionManager, type ManagedClient, type ProfileBinding } from '../clients/notification-connection-manager';
import { NotificationHttpClient, organizationRequestsOver } from '../clients/notification-http-client';
import { NotificationSessionKeeper, type KeptOrganization, type SessionKeeperOptions } from '../clients/notification-session-keeper';
import { OrganizationNotificationClient, type OrganizationClientOptions } from '../clients/organization-notification-client';
import type { EngineScheduler } from '../engine/engine-dependencies';
import type { NotificationProfile } from '../organizations/notification-profile';
import { hostNotificationClient, showSystemNotification } from '../presenter/system-notification';
import { toastCornerOf } from '../presenter/toast-corner';
import { ToastPresenter, type LockState, type ToastPresenterDependencies } from '../presenter/toast-presenter';
import { TOAST_WINDOW_LABEL, ToastWindowRenderer } from '../presenter/toast-window-renderer';
import { desktopRefreshCoordinator } from '../refresh/desktop-refresh-coordinator';
import { recoverVaultSessionsAtServiceStart } from '../refresh/vault-session-recovery';
import { createNotificationSound } from '../sound/notification-sound';
import { DesktopEngineRegistry, type DesktopEngineRegistryOptions } from './desktop-engine-registry';
import { DesktopNotificationSettings } from './desktop-notification-settings';
import { desktopStateEventSchema, parseDesktopStateSnapshot, type DesktopStateEvent } from './desktop-state-events';
import { NotificationActionHandshake } from './notification-action-handshake';
import { notificationIdentityOf } from './notification-identity';
import { OrganizationCredentialSource } from './organization-credential-source';
import { buildNotificationTrayState, sendNotificationTrayState, trayConnectionStateOf } from './notification-tray-state';
import { StartAbandoned, failureText, withRetries, type ServiceStatus } from './start-up-retry';

export const RUNTIME_STATE_PERIOD_MS = 5000;
export const KEEP_FRESH_PERIOD_MS = 60_000;
export const MAIN_WINDOW_LABEL = 'main';
export const DESKTOP_STATE_EVENT = 'qiro:desktop-state';

type Listeners = Pick<Window, 'addEventListener' | 'removeEventListener'>;

interface PresenterLike {
  handleRendererMessage: ToastPresenter['handleRendererMessage'];
  setLockState(state: LockState): Promise<void>;
  prepare(): Promise<void>;
  dispose(): Promise<void>;
  present: ToastPresenter['present'];
  update: ToastPresenter['update'];
  dismiss: ToastPresenter['dismiss'];
}

interface RegistryLike {
  bindingFor: DesktopEngineRegistry['bindingFor'];
  releasePresentation(id: string): void;
  suppressReadAlerts(ids: string[]): Promise<void>;
  removeEvents(organizationId: string, ids: string[]): Promise<void>;
  dispose(): void;
}

interface KeeperLike {
  reconcile(entries: readonly KeptOrganization[]): void;
  tick(): Promise<void>;
  shutdown(): void;
}

export interface NotificationServiceOptions {
  host: HostBridge;
  storage?: Storage | null;
  events?: Listeners;
  sleep?(ms: number): Promise<void>;
  onStatus?(status: ServiceStatus): void;
  recoverVault?(host: HostBridge): Promise<void>;
  createPresenter?(dependencies: ToastPresenterDependencies): PresenterLike;
  createRegistry?(options: DesktopEngineRegistryOptions): RegistryLike;
  createKeeper?(options: SessionKeeperOptions): KeeperLike;
  createOrganizationClient?(options: OrganizationClientOptions): ManagedClient;
  coordinator?: RefreshCoordinatorLike;
  httpClient?: NotificationHttpClient;
}

export const runtimeProfileOf = (profile: NotificationProfile): RuntimeProfileSummary => ({
  organizationId: profile.organizationId,
  title: profile.title,
  logoUrl: profile.logoUrl ?? null,
  backgroundEnabled: profile.backgroundEnabled,
  connectionLabel: profile.connectionLabel,
});

export const scheduleAt: EngineScheduler['schedule'] = (at, task) => {
  let cancelled = false;
  const timer = setTimeout(() => {
    if (cancelled) return;
    try {
      task();
    } catch {
      // A scheduled check's failure is its owner's to report.
    }
  }, Math.max(0, Date.parse(at) - Date.now()));
  return {
    cancel() {
      if (cancelled) return;
      cancelled = true;
      clearTimeout(timer);
    },
  };
};

const ignore = () => undefined;

// Listens on a host event and hands on only what came from the expected sender.
async function listenFrom(host: HostBridge, event: string, sender: string | null, handle: (payload: unknown) => void): Promise<() => void> {
  let removed = false;
  const id = await host.listen(event, (message: HostEvent) => {
    if (!removed && message.source === sender) handle(message.payload);
  });
  return () => {
    removed = true;
    void host.unlisten(event, id).catch(ignore);
  };
}

// Starts the service window; resolves with its stop function, or with null when start-up ended.
export async function startNotificationService(options: NotificationServiceOptions): Promise<(() => void) | null> {
  const { host } = options;
  const storage = options.storage === undefined ? globalThis.localStorage ?? null : options.storage;
  const events: Listeners = options.events ?? window;
  const sleep = options.sleep ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
  const sendToMainWindow = (message: ServiceToMainMessage) => host.emitTo(MAIN_WINDOW_LABEL, IPC_EVENTS.serviceToMain, message);
  // A failure is also the main window's to show at once, not only after its watchdog.
  const report = (status: ServiceStatus) => {
    options.onStatus?.(status);
    if (status.state !== 'retrying' && status.state !== 'failed') return;
    const error = status.error.slice(0, 500);
    void Promise.resolve()
      .then(() => sendToMainWindow({ version: 1, type: 'service-start-up-failed', state: status.state, step: status.step, error }))
      .catch(ignore);
  };
  let stopRequested = false;
  let stop: (() => void) | null = null;
  const onPageHide = () => {
    if (stopRequested) return;
    stopRequested = true;
    stop?.();
  };
  events.addEventListener('pagehide', onPageHide);
  report({ state: 'starting' });
  const retry = { sleep, abandoned: () => stopRequested, report };

  try {
    // 1
    await (options.recoverVault ?? recoverVaultSessionsAtServiceStart)(host).catch(ignore);
    // 2
    const source = new OrganizationCredentialSource(host, storage);
    const startBindings = await withRetries('profiles', () => source.loadProfilesWithSessions(), retry);
    let profiles = startBindings.map((binding) => binding.profile);
    // 3
    let activeOrganizationId = await source.activeOrganization().catch(() => null);
    // 4
    const settings = new DesktopNotificationSettings(storage);
    // 5
    const snapshot = await withRetries('desktop-state', async () => parseDesktopStateSnapshot(await host.invoke('read_desktop_state')), retry);
    // 6
    const handshake = new NotificationActionHandshake({ send: sendToMainWindow });
    // 7
    const renderer = new ToastWindowRenderer(host);
    const sound = createNotificationSound();
    let registry: RegistryLike | null = null;
    const presenterDependencies: ToastPresenterDependencies = {
      renderer,
      nativeFallback: showSystemNotification(hostNotificationClient(host)),
      sound: { play: () => (settings.read().soundEnabled ? sound.play() : undefined) },
      actions: handshake,
      onPresentationClosed: (id) => registry?.releasePresentation(id),
      initialLockState: snapshot.lockState,
      position: () => toastCornerOf(settings.read().popupPosition),
    };
    const presenter = options.createPresenter?.(presenterDependencies) ?? new ToastPresenter(presenterDependencies);
    // 8
    const forwardTheme = (event: StorageEvent) => {
      if (event.key !== null && event.key !== THEME_STORAGE_KEY) return;
      void Promise.resolve()
        .then(() => renderer.send({ version: 1, type: 'theme', theme: readThemeChoice() }))
        .catch(ignore);
    };
    events.addEventListener('storage', forwardTheme as EventListener);
    // 9
    const registryOptions: DesktopEngineRegistryOptions = {
      presenter,
      settings,
      clock: { now: () => new Date().toISOString() },
      scheduler: { schedule: scheduleAt },
      device: () => ({ locked: false, focusedTargets: [] }),
      actions: handshake,
    };
    registry = options.createRegistry?.(registryOptions) ?? new DesktopEngineRegistry(registryOptions);
    const engines = registry;
    const connections = new Map<string, OrganizationConnectionState>();
    // 10
    const http = options.httpClient ?? new NotificationHttpClient();
    const coordinator = options.coordinator ?? desktopRefreshCoordinator();
    let manager: NotificationConnectionManager | null = null;
    const publish = async () => {
      const snapshots = manager?.snapshots() ?? [];
      const runtime = sendToMainWindow({ version: 1, type: 'runtime-state', profiles: profiles.map(runtimeProfileOf), connections: snapshots }).catch(ignore);
      let tray: Promise<unknown> = Promise.resolve();
      try {
        const trayState = buildNotificationTrayState(
          profiles.map((profile) => {
            const entry = connections.get(profile.organizationId);
            return {
              organizationId: profile.organizationId,
              organizationName: profile.title,
              logoUrl: profile.logoUrl ?? null,
              unreadCount: entry?.unread.messages ?? 0,
              connectionState: trayConnectionStateOf(entry),
            };
          }),
          activeOrganizationId,
        );
        tray = sendNotificationTrayState(host, trayState).catch(ignore);
      } catch {
        // The tray keeps its previous picture.
      }
      await Promise.all([runtime, tray]);
    };
    const publishQuietly = () => void publish().catch(ignore);
    const keeperOptions: SessionKeeperOptions = {
      readSession: (id) => source.readSession(id),
      writeSession: (id, session) => source.writeSession(id, session),
      refreshSession: (origin, token) => http.refreshSession(origin, token),
      endSession: (origin, token) => http.endSession(origin, token),
      coordinator,
      onAuthenticationRequired: (organizationId) => {
        const previous = connections.get(organizationId);
        connections.set(organizationId, {
          organizationId,
          connection: 'login-required',
          unread: previous ? { ...previous.unread } : { messages: 0, conversations: 0 },
          loginRequired: true,
        });
        publishQuietly();
      },
    };
    const keeper = options.createKeeper?.(keeperOptions) ?? new NotificationSessionKeeper(keeperOptions);
    // 11
    const createClient = (profile: NotificationProfile, session: StoredSession | null): ManagedClient => {
      const organizationId = profile.organizationId;
      const binding = engines.bindingFor(organizationId, notificationIdentityOf(session));
      const clientOptions: OrganizationClientOptions = {
        profile,
        session,
        credentials: source,
        requests: organizationRequestsOver(http),
        coordinator,
        accept: binding.accept,
        onAlertRead: (ids) => engines.suppressReadAlerts(ids),
        onNotificationsRemoved: (ids) => engines.removeEvents(organizationId, ids),
        onState: (state) => {
          connections.set(state.organizationId, state);
          publishQuietly();
        },
      };
      return options.createOrganizationClient?.(clientOptions) ?? new OrganizationNotificationClient(clientOptions);
    };
    manager = new NotificationConnectionManager({ createClient });
    const connectionManager = manager;
    const reconcileKeeper = (bindings: readonly ProfileBinding[]) => {
      try {
        keeper.reconcile(
          bindings
            .filter((binding) => binding.session !== null && !binding.profile.backgroundEnabled)
            .map(({ profile }) => ({ organizationId: profile.organizationId, apiOrigin: profile.apiOrigin })),
        );
      } catch {
        // The keeper tries again at the next reload.
      }
    };
    const reloadProfiles = async () => {
      const bindings = await source.loadProfilesWithSessions();
      profiles = bindings.map((binding) => binding.profile);
      const listed = new Set(profiles.map((profile) => profile.organizationId));
      for (const organizationId of [...connections.keys()]) if (!listed.has(organizationId)) connections.delete(organizationId);
      await connectionManager.reconcile(bindings);
      reconcileKeeper(bindings);
      await publish();
    };
    const handleMainMessage = async (message: MainToServiceMessage) => {
      switch (message.type) {
        case 'profiles-changed':
          await reloadProfiles();
          return;
        case 'organization-logout':
          await source.clearSession(message.organizationId).catch(ignore);
          await reloadProfiles();
          return;
        case 'reconnect-organization':
          await connectionManager.wake(message.organizationId);
          await publish();
          return;
        case 'active-organization-changed':
          activeOrganizationId = message.organizationId;
          await publish();
          return;
        case 'action-result':
          return;
      }
    };
    // 12
    const removeServiceListeners = await registerServiceListeners({
      host,
      events,
      manager: connectionManager,
      bindings: startBindings,
      presenter,
      onMainMessage: (message) => {
        if (handshake.handleResult(message)) return;
        void handleMainMessage(message).catch(ignore);
      },
      dispose: () => {
        engines.dispose();
        handshake.dispose();
      },
    });
    // 13
    const handleDesktopState = (event: DesktopStateEvent) => {
      switch (event.type) {
        case 'lock-state':
          void presenter.setLockState(event.state).catch(ignore);
          if (event.state === 'unlocked') void connectionManager.wake().then(() => connectionManager.keepSessionsFresh()).catch(ignore);
          return;
        case 'power-state':
          if (event.state === 'active') void connectionManager.wake().then(() => connectionManager.keepSessionsFresh()).catch(ignore);
          return;
        case 'explicit-quit':
          keeper.shutdown();
          connectionManager.shutdown();
          return;
        case 'main-window':
          return;
      }
    };
    let removeDesktopState: () => void;
    try {
      removeDesktopState = await listenFrom(host, DESKTOP_STATE_EVENT, null, (payload) => {
        const parsed = desktopStateEventSchema.safeParse(payload);
        if (parsed.success) handleDesktopState(parsed.data);
      });
    } catch (error) {
      report({ state: 'failed', step: 'desktop-state-listener', error: failureText(error) });
      return null;
    }
    // 14
    reconcileKeeper(startBindings);
    // 15
    await publish();
    // 16
    const runtimeTimer = setInterval(() => {
      void sendToMainWindow({
        version: 1,
        type: 'runtime-state',
        profiles: profiles.map(runtimeProfileOf),
        connections: connectionManager.snapshots(),
      }).catch(ignore);
    }, RUNTIME_STATE_PERIOD_MS);
    const keepFreshTimer = setInterval(() => {
      void connectionManager.keepSessionsFresh().catch(ignore);
      void keeper.tick().catch(ignore);
    }, KEEP_FRESH_PERIOD_MS);
    // 17
    if (snapshot.lockState === 'unlocked') void presenter.prepare().catch(ignore);
    // 18
    let stopped = false;
    stop = () => {
      if (stopped) return;
      stopped = true;
      clearInterval(runtimeTimer);
      clearInterval(keepFreshTimer);
      events.removeEventListener('storage', forwardTheme as EventListener);
      keeper.shutdown();
      removeDesktopState();
      removeServiceListeners();
      void presenter.dispose().catch(ignore);
      events.removeEventListener('pagehide', onPageHide);
      report({ state: 'stopped' });
    };
    report({ state: 'running' });
    if (stopRequested) stop();
    return stop;
  } catch (error) {
    if (!(error instanceof StartAbandoned)) report({ state: 'failed', step: 'start-up', error: failureText(error) });
    else report({ state: 'stopped' });
    return null;
  }
}

interface ServiceListenerOptions {
  host: HostBridge;
  events: Listeners;
  manager: NotificationConnectionManager;
  bindings: readonly ProfileBinding[];
  presenter: Pick<PresenterLike, 'handleRendererMessage'>;
  onMainMessage(message: MainToServiceMessage): void;
  dispose(): void;
}

export async function registerServiceListeners(options: ServiceListenerOptions): Promise<() => void> {
  const { host, events, manager, presenter } = options;
  const removals: (() => void)[] = [];
  let removed = false;
  const removeAll = () => {
    if (removed) return;
    removed = true;
    for (const remove of removals.splice(0).reverse()) remove();
    manager.shutdown();
    options.dispose();
  };
  try {
    removals.push(
      await listenFrom(host, IPC_EVENTS.rendererToService, TOAST_WINDOW_LABEL, (payload) => {
        let message;
        try {
          message = parseIpcMessage('renderer-to-service', IPC_EVENTS.rendererToService, payload);
        } catch {
          return;
        }
        void presenter.handleRendererMessage(message).catch(ignore);
      }),
    );
    await manager.reconcile(options.bindings);
    removals.push(
      await listenFrom(host, IPC_EVENTS.mainToService, MAIN_WINDOW_LABEL, (payload) => {
        let message;
        try {
          message = parseIpcMessage('main-to-service', IPC_EVENTS.mainToService, payload);
        } catch {
          return;
        }
        options.onMainMessage(message);
      }),
    );
    const online = () => void manager.wake().catch(ignore);
    events.addEventListener('online', online);
    removals.push(() => events.removeEventListener('online', online));
  } catch (error) {
    removeAll();
    throw error;
  }
  return removeAll;
}
