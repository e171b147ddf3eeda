// An alert as the list keeps it, and how its kind and title read.
import type { AlertItem, AlertList } from '../contracts/notification-settings';
import type { NotificationTarget } from '../contracts/notifications/targets';
import { formatFaIsoDay } from '../format/dates';
import { toPersianDigits } from '../format/digits';
import { ALERT_KIND_LABELS, LEGACY_TITLES, OTHER_KIND_LABEL } from './messages';

export interface Alert {
  id: string;
  kind: string;
  target: NotificationTarget;
  title: string;
  senderName: string | null;
  excerpt: string | null;
  readAt: string | null;
  createdAt: string;
}

export interface AlertPage {
  alerts: Alert[];
  nextCursor: string | null;
}

export function alertOf(item: AlertItem): Alert {
  return {
    id: item.id,
    kind: item.kind,
    target: item.target,
    title: item.presentation.title,
    senderName: item.presentation.senderName ?? null,
    excerpt: item.presentation.excerpt ?? null,
    readAt: item.readAt,
    createdAt: item.createdAt,
  };
}

export const alertPageOf = (list: AlertList): AlertPage => ({ alerts: list.items.map(alertOf), nextCursor: list.pageInfo.nextCursor });

export const alertKindLabel = (kind: string) => ALERT_KIND_LABELS[kind] ?? OTHER_KIND_LABEL;

export function alertTitle(alert: Pick<Alert, 'kind' | 'title'>): string {
  const legacy = LEGACY_TITLES[alert.kind];
  return legacy && alert.title === legacy[0] ? legacy[1] : alert.title;
}

// A shared date's excerpt is a Jalali day; shown as a date when it is one.
export function alertExcerpt(alert: Pick<Alert, 'kind' | 'excerpt'>): string | null {
  if (alert.kind === 'calendar.event.shared' && alert.excerpt) return formatFaIsoDay(alert.excerpt) || alert.excerpt;
  return alert.excerpt;
}

export const unreadBadgeText = (count: number) => (count > 99 ? `${toPersianDigits(99)}+` : toPersianDigits(count));
