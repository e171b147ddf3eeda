// The texts a failed administration write is reported with.
import { writeFailureReport, type WriteFailureReport } from '../api/write-failure';
import { adminMessages as text, type AdminOperation } from './messages';

const ALREADY_GONE: Partial<Record<AdminOperation, string>> = {
  deleteAdminUser: text.alreadyDeletedUser,
  deleteGroup: text.alreadyDeletedGroup,
  removeGroupMember: text.alreadyRemovedMember,
};

export function adminFailureReport(operation: AdminOperation, error: unknown): WriteFailureReport {
  const alreadyGone = ALREADY_GONE[operation];
  return writeFailureReport(error, { fallback: text.failed[operation], ...(alreadyGone ? { alreadyGone } : {}) });
}

// A deletion whose target was already gone has nothing left to confirm.
export const wasAlreadyGone = (operation: AdminOperation, error: unknown) => adminFailureReport(operation, error).kind === 'already-gone';
