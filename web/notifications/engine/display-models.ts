// Display models of the engine's toasts: one delivery, a merge into a toast of the same target,
// and a fold into the organisation's overflow toast.
import type { SanitizedAction } from '../../app/contracts/notifications/actions';
import { isRing, type NotificationDelivery } from '../../app/contracts/notifications/deliveries';
import {
  MAX_DISPLAY_COUNT,
  MAX_DISPLAY_EVENT_IDS,
  type SanitizedDisplayModel,
} from '../../app/contracts/notifications/display-models';
import type { NotificationPreview } from '../../app/contracts/notifications/previews';
import { overflowGroupKey, ringGroupKey, targetGroupKey } from './group-keys';

export function buildDisplayModel(
  organizationId: string,
  event: NotificationDelivery,
  preview: NotificationPreview,
): SanitizedDisplayModel {
  const actions: SanitizedAction[] = event.actions.map(
    (action) => ({ ...action, target: { organizationId, target: action.target } }) as SanitizedAction,
  );
  const model: SanitizedDisplayModel = {
    kind: isRing(event) ? 'ring' : 'notification',
    organizationId,
    organizationName: preview.organizationName,
    groupKey: isRing(event) ? ringGroupKey(organizationId, event.eventId) : targetGroupKey(organizationId, event.target),
    target: { organizationId, target: event.target },
    preview,
    eventIds: [event.eventId],
    count: 1,
    actions,
  };
  if (isRing(event)) model.expiresAt = event.expiresAt;
  return model;
}

export interface CombinedModel {
  model: SanitizedDisplayModel;
  // Older event ids that no longer fit in the toast; they count on in `count`.
  dropped: string[];
}

// A toast lists at most 100 event ids and counts at most 10000: beyond that the newest ids stay
// and the count stops at its ceiling, so the toast keeps updating instead of being refused.
function combine(older: SanitizedDisplayModel, newer: SanitizedDisplayModel) {
  const eventIds = [...older.eventIds, ...newer.eventIds];
  const keep = Math.max(eventIds.length - MAX_DISPLAY_EVENT_IDS, 0);
  return {
    eventIds: eventIds.slice(keep),
    dropped: eventIds.slice(0, keep),
    count: Math.min(older.count + newer.count, MAX_DISPLAY_COUNT),
  };
}

export function mergeModels(shown: SanitizedDisplayModel, added: SanitizedDisplayModel): CombinedModel {
  const { eventIds, dropped, count } = combine(shown, added);
  return { model: { ...shown, preview: added.preview, eventIds, count, actions: added.actions }, dropped };
}

export function foldModels(shown: SanitizedDisplayModel, added: SanitizedDisplayModel): CombinedModel {
  const { eventIds, dropped, count } = combine(shown, added);
  return {
    model: {
      ...shown,
      kind: 'overflow',
      groupKey: overflowGroupKey(shown.organizationId),
      target: added.target,
      preview: { level: 'organization-only', organizationName: added.organizationName },
      eventIds,
      count,
      actions: [],
    },
    dropped,
  };
}
