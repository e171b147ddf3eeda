// The mailbox state shared by the mail screens for the window's session, and its actions.
import { useQueryClient } from '@tanstack/react-query';
import { atom, useAtom } from 'jotai';
import { useCallback, useMemo } from 'react';
import { toast } from 'sonner';
import { apiErrorMessage, apiErrorProblem } from '../api/api-errors';
import { loggableError } from '../api/loggable-error';
import { mailKeys, mergeIntoMessage } from './mail-cache';
import { displayMessage, mailboxEmptyMessage, mailboxLabel, readPaneSizes } from './mail-display';
import { activeFilterCount, clearedFilters, DEFAULT_MAIL_FILTERS, filterParams, type MailFilters } from './mail-filters';
import { changeMailState, trashMailMessage } from './mail-endpoints';
import { useMailList, useMailMessage } from './mail-queries';
import type { Mailbox, MailState } from './mail-contracts';
import { mailMessages as text } from './messages';

export type ReplyMode = 'reply' | 'replyAll';
export type ActionKind = 'archive' | 'delete' | 'bookmark' | 'markUnread' | 'mute';
export type ActionLoading = Record<string, Partial<Record<ActionKind, boolean>>>;

const storedSizes = typeof localStorage === 'undefined' ? readPaneSizes({ getItem: () => null }) : readPaneSizes(localStorage);

export const mailboxAtom = atom<Mailbox>('inbox');
export const selectedMessageIdAtom = atom<string | null>(null);
export const paneSizesAtom = atom<[number, number]>(storedSizes);
export const mailFiltersAtom = atom<MailFilters>(DEFAULT_MAIL_FILTERS);
export const replyOpenAtom = atom(false);
export const replyModeAtom = atom<ReplyMode>('reply');
const actionLoadingAtom = atom<ActionLoading>({});

export interface ActionResult {
  success: true;
  value?: boolean;
}

interface ActionSpec {
  kind: ActionKind;
  run: (id: string, flag: boolean) => Promise<MailState | null>;
  toast: (flag: boolean) => string | null;
  fallback: string;
  log: string;
}

function stateChange(change: Partial<Pick<MailState, 'read' | 'bookmarked' | 'archived' | 'silent'>>) {
  return (id: string) => changeMailState.request(id, change);
}

const ACTIONS = {
  archive: {
    kind: 'archive',
    run: (id, archived) => stateChange({ archived })(id),
    toast: (archived) => (archived ? text.archivedToast : text.unarchivedToast),
    fallback: text.archiveFailed,
    log: 'Error updating message state:',
  },
  delete: {
    kind: 'delete',
    run: async (id, toTrash) => {
      if (!toTrash) return stateChange({ archived: true })(id);
      await trashMailMessage.request(id);
      return null;
    },
    toast: (toTrash) => (toTrash ? text.trashedToast : text.restoredToast),
    fallback: text.deleteFailed,
    log: 'Error deleting message:',
  },
  bookmark: {
    kind: 'bookmark',
    run: (id, bookmarked) => stateChange({ bookmarked })(id),
    toast: (bookmarked) => (bookmarked ? text.bookmarkedToast : text.unbookmarkedToast),
    fallback: text.bookmarkFailed,
    log: 'Error updating message state:',
  },
  read: {
    kind: 'markUnread',
    run: (id, read) => stateChange({ read })(id),
    toast: (read) => (read ? null : text.markedUnreadToast),
    fallback: text.markFailed,
    log: 'Error updating message state:',
  },
  mute: {
    kind: 'mute',
    run: (id, silent) => stateChange({ silent })(id),
    toast: (silent) => (silent ? text.mutedToast : text.unmutedToast),
    fallback: text.muteFailed,
    log: 'Error updating message state:',
  },
} satisfies Record<string, ActionSpec>;

export function useMailboxState() {
  const client = useQueryClient();
  const [type, setType] = useAtom(mailboxAtom);
  const [selectedMessageId, setSelectedMessageId] = useAtom(selectedMessageIdAtom);
  const [filters, setFilters] = useAtom(mailFiltersAtom);
  const [replyDialogOpen, setReplyOpen] = useAtom(replyOpenAtom);
  const [replyMode, setReplyMode] = useAtom(replyModeAtom);
  const [actionLoading, setActionLoading] = useAtom(actionLoadingAtom);
  const params = useMemo(() => filterParams(filters), [filters]);
  const list = useMailList(type, params);
  const selected = useMailMessage(selectedMessageId);

  const messages = useMemo(() => list.data?.pages.flatMap((page) => page.items) ?? [], [list.data]);
  const refetchList = useCallback(() => void list.refetch(), [list]);

  const perform = useCallback(
    async (spec: ActionSpec, id: string, flag: boolean): Promise<ActionResult> => {
      const mark = (running: boolean) => setActionLoading((all) => ({ ...all, [id]: { ...all[id], [spec.kind]: running } }));
      mark(true);
      try {
        const answer = await spec.run(id, flag);
        mergeIntoMessage(client, id, answer ?? { deleted: true });
        await client.invalidateQueries({ queryKey: mailKeys.lists });
        const shown = spec.toast(flag);
        if (shown) toast.success(shown);
        return { success: true, value: flag };
      } catch (error) {
        console.error(spec.log, loggableError(error));
        toast.error(apiErrorProblem(error) ? apiErrorMessage(error) : spec.fallback);
        throw error;
      } finally {
        mark(false);
      }
    },
    [client, setActionLoading],
  );

  return {
    type,
    setType,
    selectedMessageId,
    messages,
    selectedMessage: selected.data ?? null,
    selectedQuery: selected,
    loading: list.isLoading,
    loadingMore: list.isFetchingNextPage,
    // Only a list with nothing loaded is a failed list; a failed later page keeps what came.
    error: list.error && messages.length === 0 ? apiErrorMessage(list.error) : null,
    hasMore: list.hasNextPage,
    typeLabel: mailboxLabel(type),
    emptyStateMessage: mailboxEmptyMessage(type),
    displayMessage: selected.data ? displayMessage(selected.data) : null,
    filters,
    activeFiltersCount: activeFilterCount(filters),
    searchQuery: filters.searchQuery,
    replyDialogOpen,
    replyMode,
    fetchMessages: refetchList,
    refreshMessages: refetchList,
    resetState: refetchList,
    fetchSelectedMessage: () => void selected.refetch(),
    loadMore: () => {
      if (list.hasNextPage && !list.isFetchingNextPage) void list.fetchNextPage();
    },
    clearSelectedMessage: () => setSelectedMessageId(null),
    setSelectedMessageId,
    setFilters,
    clearFilters: () => setFilters(clearedFilters),
    setSearchQuery: (searchQuery: string) => setFilters((current) => ({ ...current, searchQuery })),
    openReplyDialog: (mode: ReplyMode = 'reply') => {
      setReplyMode(mode);
      setReplyOpen(true);
    },
    closeReplyDialog: () => setReplyOpen(false),
    toggleReplyDialog: (mode?: ReplyMode) => {
      if (replyDialogOpen) return setReplyOpen(false);
      setReplyMode(mode ?? 'reply');
      setReplyOpen(true);
    },
    archiveMessage: (id: string, archived: boolean) => perform(ACTIONS.archive, id, archived),
    deleteMessage: (id: string, toTrash: boolean) => perform(ACTIONS.delete, id, toTrash),
    bookmarkMessage: (id: string, bookmarked: boolean) => perform(ACTIONS.bookmark, id, bookmarked),
    markMessageAsRead: (id: string, read: boolean) => perform(ACTIONS.read, id, read),
    muteMessage: (id: string, silent: boolean) => perform(ACTIONS.mute, id, silent),
    actionLoading,
  };
}

export type MailboxStateValue = ReturnType<typeof useMailboxState>;
