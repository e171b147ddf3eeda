// Shows the engine's display models inside the page as cards, or as the browser's own
// notifications while every tab of the session is hidden and permission was already granted.
// Permission is never asked for.
import type { NotificationActionType } from '../../app/contracts/notifications/actions';
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';
import type { NotificationPresenter, PresentationHandle } from '../engine/engine-dependencies';

export const HANDLE_PREFIX = 'browser-notification-';
export const NEW_ACTIVITY_BODY = 'New activity';

export interface WebNotificationLike {
  onclick: ((event: Event) => void) | null;
  close(): void;
}

export type CreateWebNotification = (title: string, options: { body: string; tag: string }) => WebNotificationLike;

export interface BrowserNotificationItem {
  handle: PresentationHandle;
  model: SanitizedDisplayModel;
}

export interface CardSource {
  items(): BrowserNotificationItem[];
  subscribe(listener: () => void): () => void;
}

export interface BrowserNotificationPresenterOptions {
  allTabsHidden(): boolean;
  notificationPermission?(): NotificationPermission;
  createNativeNotification?: CreateWebNotification;
  onAction(handle: PresentationHandle, action: NotificationActionType): void;
}

export function pageNotificationPermission(): NotificationPermission {
  return typeof Notification === 'undefined' ? 'denied' : Notification.permission;
}

export const pageWebNotification: CreateWebNotification = (title, options) => new Notification(title, options);

export function webNotificationText(model: SanitizedDisplayModel): { title: string; body: string } {
  const { preview } = model;
  if (preview.level === 'organization-only') return { title: preview.organizationName, body: NEW_ACTIVITY_BODY };
  const title = `${preview.senderName} — ${preview.organizationName}`;
  return { title, body: preview.level === 'sender-and-preview' ? preview.excerpt : NEW_ACTIVITY_BODY };
}

// A new notification with the same tag replaces the older one.
export function webNotificationTag(model: SanitizedDisplayModel): string {
  const { target } = model.target;
  const key =
    target.type === 'chat-message'
      ? `${target.conversationId}:${target.messageId}`
      : target.type === 'call-room'
        ? target.roomId
        : model.groupKey;
  return `qiro:${model.organizationId}:${target.type}:${key}`;
}

function clickAction(model: SanitizedDisplayModel): NotificationActionType | null {
  const offered = (type: NotificationActionType) => model.actions.some((action) => action.type === type);
  const preferred: NotificationActionType[] = model.kind === 'ring' ? ['answer-ring', 'decline-ring'] : ['open-target'];
  return preferred.find(offered) ?? null;
}

interface Entry extends BrowserNotificationItem {
  web: WebNotificationLike | null;
}

export class BrowserNotificationPresenter implements NotificationPresenter, CardSource {
  readonly #options: BrowserNotificationPresenterOptions;
  readonly #permission: () => NotificationPermission;
  readonly #create: CreateWebNotification;
  readonly #entries = new Map<string, Entry>();
  readonly #listeners = new Set<() => void>();
  #counter = 0;
  #destroyed = false;
  #snapshot: BrowserNotificationItem[] = [];

  constructor(options: BrowserNotificationPresenterOptions) {
    this.#options = options;
    this.#permission = options.notificationPermission ?? pageNotificationPermission;
    this.#create = options.createNativeNotification ?? pageWebNotification;
  }

  present(model: SanitizedDisplayModel): PresentationHandle {
    this.#counter += 1;
    const handle = { id: `${HANDLE_PREFIX}${this.#counter}` };
    if (this.#destroyed) return handle;
    this.#entries.set(handle.id, { handle, model, web: this.#showWeb(handle, model) });
    this.#changed();
    return handle;
  }

  update(handle: PresentationHandle, model: SanitizedDisplayModel): void {
    const entry = this.#entries.get(handle.id);
    if (this.#destroyed || !entry) return;
    entry.web?.close();
    // Map order is presentation order: setting an existing key keeps its place.
    this.#entries.set(handle.id, { handle: entry.handle, model, web: this.#showWeb(entry.handle, model) });
    this.#changed();
  }

  dismiss(handle: PresentationHandle): void {
    const entry = this.#entries.get(handle.id);
    if (!entry) return;
    entry.web?.close();
    this.#entries.delete(handle.id);
    this.#changed();
  }

  items(): BrowserNotificationItem[] {
    return this.#snapshot;
  }

  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  destroy(): void {
    if (this.#destroyed) return;
    this.#destroyed = true;
    for (const entry of this.#entries.values()) entry.web?.close();
    this.#entries.clear();
    this.#changed();
    this.#listeners.clear();
  }

  #showWeb(handle: PresentationHandle, model: SanitizedDisplayModel): WebNotificationLike | null {
    if (!this.#options.allTabsHidden() || this.#permission() !== 'granted') return null;
    const { title, body } = webNotificationText(model);
    let web: WebNotificationLike;
    try {
      web = this.#create(title, { body, tag: webNotificationTag(model) });
    } catch (error) {
      console.warn('Browser notification could not be shown', error);
      return null;
    }
    web.onclick = () => {
      const action = clickAction(model);
      if (action === null) return;
      // The page acts in the tab that was hidden, so bring it forward.
      window.focus();
      this.#options.onAction(handle, action);
    };
    return web;
  }

  #changed(): void {
    // A fresh array per change, so views comparing snapshots see every change.
    this.#snapshot = [...this.#entries.values()]
      .filter((entry) => entry.web === null)
      .map(({ handle, model }) => ({ handle, model }));
    for (const listener of this.#listeners) listener();
  }
}
