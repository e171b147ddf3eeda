// What was held while the screen was locked becomes one summary toast per organisation.
import type { SanitizedDisplayModel } from '../../app/contracts/notifications/display-models';

export interface PendingPresentation {
  model: SanitizedDisplayModel;
  suppressedWhileLocked: boolean;
  sounded: boolean;
}

// Folds in place; answers the ids removed, in the order they were folded away.
export function collapseSuppressedToOrganizationSummaries(pending: Map<string, PendingPresentation>, maxCount: number): string[] {
  const firstByOrganization = new Map<string, PendingPresentation>();
  const removed: string[] = [];
  for (const [id, entry] of pending) {
    if (!entry.suppressedWhileLocked) continue;
    const first = firstByOrganization.get(entry.model.organizationId);
    if (!first) {
      firstByOrganization.set(entry.model.organizationId, entry);
      continue;
    }
    first.model = { ...first.model, kind: 'overflow', count: Math.min(maxCount, first.model.count + entry.model.count) };
    pending.delete(id);
    removed.push(id);
  }
  for (const entry of firstByOrganization.values()) {
    const { expiresAt: _ends, ...model } = entry.model;
    entry.model = {
      ...model,
      kind: 'overflow',
      preview: { level: 'organization-only', organizationName: model.organizationName },
      actions: model.actions.filter((action) => action.type === 'open-target'),
    };
    entry.suppressedWhileLocked = false;
  }
  return removed;
}
