// The usage card's numbers: the share of the quota in use and each category's share of the use.
import { toPersianDigits } from '../format/digits';
import { formatBytesInText } from '../format/bytes';
import { CATEGORY_TABLE } from './categories';
import type { DriveUsage } from './contracts';
import { driveMessages as text } from './messages';

export function usagePercent(usage: DriveUsage): number {
  return usage.quotaBytes > 0 ? Math.min(100, (usage.usedBytes / usage.quotaBytes) * 100) : 0;
}

export function usageSegments(usage: DriveUsage) {
  return CATEGORY_TABLE.filter((entry) => (usage.byCategory[entry.key] ?? 0) > 0).map((entry) => {
    const bytes = usage.byCategory[entry.key] ?? 0;
    const share = usage.usedBytes > 0 ? Math.round(Math.min(100, (bytes / usage.usedBytes) * 100)) : 0;
    return { ...entry, bytes, title: text.categoryTitle(entry.label, toPersianDigits(share), formatBytesInText(bytes)) };
  });
}
