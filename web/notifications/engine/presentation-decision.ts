// Whether a delivery may pop up now, and with how much detail.
import type { NotificationDelivery } from '../../app/contracts/notifications/deliveries';
import { isRing } from '../../app/contracts/notifications/deliveries';
import { previewLevelRank, type NotificationPreview, type PreviewLevel } from '../../app/contracts/notifications/previews';
import type { IncomingDelivery } from '../stream/incoming-delivery';
import type { DeviceState } from './engine-dependencies';
import { targetGroupKey } from './group-keys';

// A delivery older than this is recorded without popping up; rings are exempt.
export const PRESENTABLE_AGE_MS = 60000;

export type PresentationDecision =
  | { present: false; reason: 'locked' | 'desktop-dnd' | 'focused-target' }
  | { present: true; preview: NotificationPreview };

export function isLater(a: string, b: string): boolean {
  return Date.parse(a) > Date.parse(b);
}

export function isPresentable(delivery: Pick<IncomingDelivery, 'event' | 'presentation'>, now: string): boolean {
  if (delivery.presentation === 'silent') return false;
  if (isRing(delivery.event)) return true;
  // A delivery stamped in the future counts as fresh.
  return Date.parse(now) - Date.parse(delivery.event.occurredAt) <= PRESENTABLE_AGE_MS;
}

export function clipPreview(preview: NotificationPreview, level: PreviewLevel | undefined): NotificationPreview {
  if (level === undefined || previewLevelRank(level) >= previewLevelRank(preview.level)) return preview;
  if (level === 'organization-only' || preview.level === 'organization-only') {
    return { level: 'organization-only', organizationName: preview.organizationName };
  }
  const clipped: NotificationPreview = {
    level: 'sender-only',
    organizationName: preview.organizationName,
    senderName: preview.senderName,
  };
  if (preview.senderId !== undefined) clipped.senderId = preview.senderId;
  if (preview.avatarUrl !== undefined) clipped.avatarUrl = preview.avatarUrl;
  return clipped;
}

export function decidePresentation(
  event: NotificationDelivery,
  organizationId: string,
  device: DeviceState,
  now: string,
): PresentationDecision {
  if (device.locked) return { present: false, reason: 'locked' };
  const dnd = device.desktopDnd;
  if (dnd.enabled && (dnd.until === null || isLater(dnd.until, now))) return { present: false, reason: 'desktop-dnd' };
  const key = targetGroupKey(organizationId, event.target);
  if (device.focusedTargets.some((focused) => targetGroupKey(focused.organizationId, focused.target) === key)) {
    return { present: false, reason: 'focused-target' };
  }
  const levels = device.previewByOrganization;
  const level = Object.hasOwn(levels, organizationId) ? levels[organizationId] : undefined;
  return { present: true, preview: clipPreview(event.preview, level) };
}
