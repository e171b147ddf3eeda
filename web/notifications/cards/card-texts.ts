// What a card says, read from its display model.
import type { NotificationActionType } from '../../app/contracts/notifications/actions';
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';

export function cardTitle(model: SanitizedDisplayModel): string {
  return model.preview.level === 'organization-only' ? model.preview.organizationName : model.preview.senderName;
}

// Whole seconds left, rounded up and never below 0; 0 for a missing or unreadable time.
export function secondsLeft(expiresAt: string | undefined, now: number): number {
  const end = expiresAt === undefined ? Number.NaN : Date.parse(expiresAt);
  return Number.isNaN(end) ? 0 : Math.max(0, Math.ceil((end - now) / 1000));
}

export function showsCountLine(model: SanitizedDisplayModel): boolean {
  return model.kind === 'overflow' || model.count > 1;
}

export function offersAction(model: SanitizedDisplayModel, type: NotificationActionType): boolean {
  return model.actions.some((action) => action.type === type);
}
