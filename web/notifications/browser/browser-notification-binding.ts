// Everything the browser runs for one notification context: store and its retention, the action
// dispatcher, the runtime (presenter, engine, stream) that runs while this tab leads, the tab
// election and the focus reports that feed it.
import type { QueryClient } from '@tanstack/react-query';
import { loggableError } from '../../app/api/loggable-error';
import { getAccessToken as getApiAccessToken, recoverAuthentication as recoverApiAuthentication } from '../../app/api/refresh';
import type { NotificationActionType } from '../../app/contracts/notifications/actions';
import type { AlertSummary, ChatUnreadSummary } from '../../app/contracts/notifications/summaries';
import { toast } from '../../app/kit/toast/toaster';
import {
  dropNotificationAccountQueries,
  notificationAccountGuard,
  notificationQueryKeys,
  type NotificationScope,
} from '../../app/notifications/notification-queries';
import { SESSION_EXPIRED_EVENT } from '../../app/session/api-client-config';
import type { DeviceState, EngineScheduler, PresentationHandle } from '../engine/engine-dependencies';
import { NotificationEngine } from '../engine/notification-engine';
import { createNotificationSound } from '../sound/notification-sound';
import type { NotificationEventStore } from '../store/notification-record';
import { NotificationStore } from '../store/notification-store';
import { NotificationStreamClient, type AuthenticationRecovery } from '../stream/notification-stream-client';
import type { CreateStreamSocket } from '../stream/stream-socket';
import { openAlertChangeBroadcast, type AlertChangeBroadcast } from './alert-change-broadcast';
import { fetchAlertSummary as alertSummaryEndpoint, getChatUnreadSummary } from './browser-endpoints';
import type { BrowserNotificationContext } from './browser-notification-context';
import { BrowserNotificationPresenter, type CardSource, type CreateWebNotification } from './browser-notification-presenter';
import { BrowserNotificationRuntime, type RuntimeParts } from './browser-notification-runtime';
import { readBrowserNotificationSettings } from './browser-notification-settings';
import { focusedTargetCallback, installFocusReporting as installPageFocusReporting, type PageRouter } from './focus-reporting';
import { browserNotificationMessages } from './messages';
import { NotificationLeaderElection, type NotificationLeaderElectionOptions } from './notification-leader-election';
import { installRetention as installStoreRetention } from './store-retention';
import { WebNotificationActionDispatcher, type WebNotificationRequests } from './web-notification-action-dispatcher';

type BrowserStore = NotificationEventStore & { close(): void };

export interface LeaderElection {
  start(): void;
  reportState(): void;
  allTabsHidden(): boolean;
  focusedTargets(): DeviceState['focusedTargets'];
  destroy(): void;
}

export interface BrowserNotificationBindingOptions {
  queryClient: QueryClient;
  router: PageRouter;
  createStore?(context: BrowserNotificationContext, onStorageFailure: () => void): BrowserStore;
  installRetention?(store: BrowserStore): { stop(): void };
  createRuntime?(organizationId: string, build: () => RuntimeParts): BrowserNotificationRuntime;
  createLeader?(options: NotificationLeaderElectionOptions): LeaderElection;
  installFocusReporting?(election: LeaderElection, subscribeToRouteChanges: (listener: () => void) => () => void): () => void;
  navigate?(route: string): unknown;
  actionApi?: Partial<WebNotificationRequests>;
  notificationPermission?(): NotificationPermission;
  createNativeNotification?: CreateWebNotification;
  getAccessToken?(): Promise<string | null> | string | null;
  recoverAuthentication?(): Promise<AuthenticationRecovery> | AuthenticationRecovery;
  createWebSocket?: CreateStreamSocket;
  socketHeartbeatIntervalMs?: number;
  fetchAlertSummary?(): Promise<AlertSummary>;
  fetchChatUnreadSummary?(): Promise<ChatUnreadSummary>;
  openAlertChangeBroadcast?(queryClient: QueryClient, scope: NotificationScope): AlertChangeBroadcast;
}

const pageEngineScheduler: EngineScheduler = {
  schedule(at, callback) {
    const timer = setTimeout(() => {
      try {
        callback();
      } catch {
        // A failed check is the engine's to log; the timer itself has nothing to report.
      }
    }, Math.max(0, Date.parse(at) - Date.now()));
    return { cancel: () => clearTimeout(timer) };
  },
};

function reportActionFailure(error: unknown): void {
  console.warn('Browser notification action failed', loggableError(error));
}

export class BrowserNotificationBinding {
  readonly presenter: CardSource;
  readonly #runtime: BrowserNotificationRuntime;
  readonly #election: LeaderElection;
  readonly #store: BrowserStore;
  readonly #retention: { stop(): void };
  readonly #removeFocusReporting: () => void;
  readonly #queryClient: QueryClient;
  readonly #scope: NotificationScope;
  readonly #alertChanges: AlertChangeBroadcast;
  #disposed = false;

  constructor(context: BrowserNotificationContext, options: BrowserNotificationBindingOptions) {
    const { queryClient, router } = options;
    const settings = () => readBrowserNotificationSettings(globalThis.localStorage ?? null);
    let storageFailureShown = false;
    const showStorageFailure = () => {
      if (storageFailureShown) return;
      storageFailureShown = true;
      toast.error(browserNotificationMessages.storageUnavailable);
    };
    this.#store =
      options.createStore?.(context, showStorageFailure) ??
      new NotificationStore({ personId: context.personId, sessionId: context.sessionId, onStorageFailure: showStorageFailure });
    this.#retention = (options.installRetention ?? installStoreRetention)(this.#store);

    this.#queryClient = queryClient;
    this.#scope = { organizationId: context.organizationId, personId: context.personId };
    const scope = this.#scope;
    const guard = notificationAccountGuard(queryClient, scope);
    // Every tab listens; only the leader hears the stream and announces.
    this.#alertChanges = (options.openAlertChangeBroadcast ?? openAlertChangeBroadcast)(queryClient, scope);
    const invalidateAlerts = () => this.#alertChanges.announce();

    const dispatcher = new WebNotificationActionDispatcher({
      organizationId: context.organizationId,
      navigate: options.navigate ?? ((route) => router.navigate(route)),
      requests: options.actionApi,
    });
    const fetchAlerts = options.fetchAlertSummary ?? (() => alertSummaryEndpoint.request());
    const fetchChatUnread = options.fetchChatUnreadSummary ?? (() => getChatUnreadSummary.request());
    const reconcile = async () => {
      const [alerts, chat] = await Promise.all([fetchAlerts(), fetchChatUnread()]);
      if (!guard.isCurrent()) return;
      queryClient.setQueryData(notificationQueryKeys.alertSummary(scope), alerts.unreadAlerts);
      queryClient.setQueryData(notificationQueryKeys.chatUnreadSummary(scope), chat);
    };
    const sound = createNotificationSound();

    let election: LeaderElection | null = null;
    const build = (): RuntimeParts => {
      const leader = election;
      if (!leader) throw new Error('Browser notification runtime needs its leader election');
      const presenter = new BrowserNotificationPresenter({
        allTabsHidden: () => leader.allTabsHidden(),
        notificationPermission: options.notificationPermission,
        createNativeNotification: options.createNativeNotification,
        onAction: (handle, action) => void this.#runtime.perform(handle, action).catch(reportActionFailure),
      });
      const engine = new NotificationEngine({
        store: this.#store,
        presenter,
        clock: { now: () => new Date().toISOString() },
        scheduler: pageEngineScheduler,
        device: {
          state: () => ({
            locked: false,
            desktopDnd: { enabled: false, until: null },
            focusedTargets: leader.focusedTargets(),
            previewByOrganization: settings().previewByOrganization,
          }),
        },
        sound: { play: () => (settings().soundEnabled ? sound.play() : undefined) },
        actions: dispatcher,
      });
      const stream = new NotificationStreamClient({
        organizationId: context.organizationId,
        apiOrigin: context.apiOrigin,
        getAccessToken: options.getAccessToken ?? getApiAccessToken,
        recoverAuthentication: options.recoverAuthentication ?? recoverApiAuthentication,
        onConnected: invalidateAlerts,
        accept: async (delivery) => {
          const result = await engine.accept(delivery);
          if (!result.duplicate && delivery.event.alertId !== undefined) invalidateAlerts();
          return result;
        },
        onAlertRead: async (alertIds) => {
          await engine.suppressReadAlerts(alertIds);
          invalidateAlerts();
        },
        onNotificationsRemoved: async (eventIds) => {
          await engine.removeEvents(context.organizationId, eventIds);
        },
        reconcile,
        onAuthenticationFailure: () => window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT)),
        ...(options.createWebSocket ? { createWebSocket: options.createWebSocket } : {}),
        ...(options.socketHeartbeatIntervalMs !== undefined ? { heartbeatIntervalMs: options.socketHeartbeatIntervalMs } : {}),
      });
      return { presenter, engine, stream };
    };

    this.#runtime = options.createRuntime?.(context.organizationId, build) ?? new BrowserNotificationRuntime(context.organizationId, build);
    this.presenter = this.#runtime.presenter;
    const leaderOptions: NotificationLeaderElectionOptions = {
      sessionId: context.sessionId,
      focusedTarget: focusedTargetCallback(context.organizationId, router),
      onLeadershipChange: (leader) => this.#runtime.setOwned(leader),
    };
    election = options.createLeader?.(leaderOptions) ?? new NotificationLeaderElection(leaderOptions);
    this.#election = election;
    this.#removeFocusReporting = (options.installFocusReporting ?? installPageFocusReporting)(election, (listener) =>
      router.subscribe(listener),
    );
  }

  start(): void {
    this.#election.start();
  }

  perform(handle: PresentationHandle, action: NotificationActionType): void {
    void this.#runtime.perform(handle, action).catch(reportActionFailure);
  }

  dismiss(handle: PresentationHandle): void {
    void this.#runtime.dismiss(handle).catch(reportActionFailure);
  }

  dispose(): void {
    if (this.#disposed) return;
    this.#disposed = true;
    this.#removeFocusReporting();
    this.#retention.stop();
    this.#runtime.dispose();
    this.#election.destroy();
    this.#alertChanges.close();
    dropNotificationAccountQueries(this.#queryClient, this.#scope);
    this.#store.close();
  }
}
