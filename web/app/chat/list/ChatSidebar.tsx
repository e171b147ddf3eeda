// The chat's side panel (and, on small screens, its start page): the new-conversation button,
// the folder tabs and the search above the conversations and the people the search finds.
import { useQueryClient } from '@tanstack/react-query';
import { useAtom } from 'jotai';
import { ArchiveIcon, BookmarkIcon, HashIcon, InboxIcon, MegaphoneIcon, MessageSquareIcon, PlusIcon } from 'lucide-react';
import { lazy, Suspense, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { useOpenConversationId } from './open-conversation';
import { apiErrorMessage } from '../../api/api-errors';
import { EntityAvatar } from '../../avatars/EntityAvatar';
import { Button } from '../../kit/button';
import { cn } from '../../kit/cn';
import { Input } from '../../kit/input';
import { LoadFailed } from '../../kit/load-failed';
import { useSidebar } from '../../kit/sidebar/sidebar-provider';
import { Skeleton } from '../../kit/skeleton';
import { toast } from '../../kit/toast/toaster';
import { Tooltip, TooltipContent, TooltipTrigger } from '../../kit/tooltip';
import { usePeopleDirectory } from '../../people/people-directory';
import { AreaSidebarFrame } from '../../shell/AreaSidebarFrame';
import { conversationFolderAtom, conversationQueryAtom } from '../atoms';
import { chatListMessages as text } from '../messages';
import { openSavedConversation, useCreateDm } from '../mutations';
import { useConversations } from '../queries';
import { CONVERSATION_FOLDERS, filterConversations, filterStartPageConversations, searchPeople, type ConversationFolder, type FoundPerson } from './conversation-filter';
import { displayName, SAVED_PLACEHOLDER_ID } from './conversation-rules';
import { ConversationListItem } from './ConversationListItem';
import { presentConversation, useConversationDirectory } from './use-presentation';
import type { ChatConversation } from '../../contracts/chat';

// The wizard and its cropper load when the button is first pressed.
const NewConversationDialog = lazy(() => import('./NewConversationDialog').then((module) => ({ default: module.NewConversationDialog })));

const FOLDER_ICONS = { all: InboxIcon, groups: HashIcon, direct: MessageSquareIcon, channels: MegaphoneIcon, archived: ArchiveIcon } as const;

function FolderTabs() {
  const [folder, setFolder] = useAtom(conversationFolderAtom);
  return (
    <div role="tablist" className="grid grid-cols-5 gap-1" data-slot="conversation-folders">
      {CONVERSATION_FOLDERS.map((key) => {
        const Icon = FOLDER_ICONS[key];
        return (
          <Tooltip key={key}>
            <TooltipTrigger asChild>
              <Button
                type="button"
                role="tab"
                size="icon-sm"
                variant={folder === key ? 'secondary' : 'ghost'}
                aria-selected={folder === key}
                aria-label={text.folders[key]}
                className="w-full"
                onClick={() => setFolder(key)}
              >
                <Icon />
              </Button>
            </TooltipTrigger>
            <TooltipContent>{text.folders[key]}</TooltipContent>
          </Tooltip>
        );
      })}
    </div>
  );
}

function SearchField() {
  const [query, setQuery] = useAtom(conversationQueryAtom);
  return <Input value={query} placeholder={text.search} aria-label={text.search} onChange={(event) => setQuery(event.target.value)} />;
}

function NewConversationButton({ systemRole, compact = false }: { systemRole: string | null; compact?: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button type="button" size={compact ? 'icon' : 'default'} className={compact ? '' : 'w-full'} aria-label={text.newConversation} onClick={() => setOpen(true)}>
        <PlusIcon />
        {!compact && text.newConversation}
      </Button>
      {open && (
        <Suspense>
          <NewConversationDialog open={open} onOpenChange={setOpen} systemRole={systemRole} />
        </Suspense>
      )}
    </>
  );
}

function useOpenConversation() {
  const client = useQueryClient();
  const navigate = useNavigate();
  const { isMobile, setOpenMobile } = useSidebar();
  const createDm = useCreateDm();
  const [, setQuery] = useAtom(conversationQueryAtom);
  const go = (id: string) => {
    navigate(`/panel/chat/${id}`);
    if (isMobile) setOpenMobile(false);
  };
  const openSaved = () => openSavedConversation(client).then(go, (error: unknown) => toast.error(apiErrorMessage(error)));
  return {
    conversation: (conversation: ChatConversation) => (conversation.id === SAVED_PLACEHOLDER_ID ? void openSaved() : go(conversation.id)),
    person: (person: FoundPerson) => {
      setQuery('');
      if (person.isSelf) return void openSaved();
      createDm.mutate(person.id, { onSuccess: (conversation) => go(conversation.id), onError: (error) => toast.error(apiErrorMessage(error)) });
    },
  };
}

// The list's state as the views need it: a failed load with nothing loaded before is shown as
// such, never as a list with no conversations in it.
function useListedConversations() {
  const query = useConversations();
  const failed = query.isError && query.data === undefined;
  return { conversations: query.conversations, loading: query.isLoading, failure: failed ? { error: query.error, retry: () => void query.refetch() } : null };
}

interface ListFailure {
  error: unknown;
  retry(): void;
}

export function ConversationListView({
  conversations,
  people,
  loading,
  failure = null,
}: {
  conversations: ChatConversation[];
  people: FoundPerson[];
  loading: boolean;
  failure?: ListFailure | null;
}) {
  const { userId, directory, systemRole } = useConversationDirectory();
  const conversationId = useOpenConversationId();
  const open = useOpenConversation();
  if (failure) return <LoadFailed className="m-2 w-auto" title={text.listFailed} detail={apiErrorMessage(failure.error)} onRetry={failure.retry} />;
  if (loading) {
    return (
      <div className="flex flex-col gap-2 p-2" role="status" aria-label={text.loading}>
        {Array.from({ length: 6 }, (_, index) => (
          <Skeleton key={index} className="h-14 w-full" />
        ))}
      </div>
    );
  }
  if (conversations.length === 0 && people.length === 0) return <p className="px-4 py-8 text-center text-sm text-muted-foreground">{text.nothingFound}</p>;
  return (
    <div className="flex flex-col gap-0.5 p-1" data-slot="conversation-list">
      {conversations.map((conversation) => {
        const { title, avatar } = presentConversation(conversation, userId, directory);
        return (
          <ConversationListItem
            key={conversation.id}
            conversation={conversation}
            title={title}
            avatar={avatar}
            active={conversation.id === conversationId}
            systemRole={systemRole}
            onSelect={() => open.conversation(conversation)}
          />
        );
      })}
      {people.length > 0 && (
        <>
          <h3 className="px-3 pt-3 pb-1 text-xs font-medium text-muted-foreground">{text.people}</h3>
          {people.map((person) => (
            <button
              key={person.id}
              type="button"
              data-person-id={person.id}
              onClick={() => open.person(person)}
              className="flex w-full items-center gap-3 rounded-md px-3 py-2 text-start hover:bg-accent"
            >
              {person.isSelf ? (
                <span className="inline-flex size-10 items-center justify-center rounded-full bg-primary text-primary-foreground">
                  <BookmarkIcon className="size-5" />
                </span>
              ) : (
                <EntityAvatar seed={person.id} src={person.avatarUrl} className="size-10" />
              )}
              <span className="flex min-w-0 flex-col">
                <span className="truncate font-medium">{displayName(person)}</span>
                <span className="text-sm text-muted-foreground">{person.isSelf ? text.savedMessages : text.startChat}</span>
              </span>
            </button>
          ))}
        </>
      )}
    </div>
  );
}

export function ChatSidebarContent() {
  const { userId, directory, systemRole } = useConversationDirectory();
  const { users } = usePeopleDirectory();
  const { conversations, loading, failure } = useListedConversations();
  const [folder] = useAtom(conversationFolderAtom);
  const [query] = useAtom(conversationQueryAtom);
  const listed = useMemo(() => filterConversations(conversations, folder as ConversationFolder, query, userId, directory), [conversations, folder, query, userId, directory]);
  const people = useMemo(() => searchPeople(users, query, userId, listed), [users, query, userId, listed]);
  return (
    <AreaSidebarFrame
      stickyHeader={
        <div className="flex flex-col gap-2 p-3">
          <NewConversationButton systemRole={systemRole} />
          <FolderTabs />
          <SearchField />
        </div>
      }
    >
      <ConversationListView conversations={listed} people={people} loading={loading} failure={failure} />
    </AreaSidebarFrame>
  );
}

// The chat index on small screens: the service's order, no placeholder, no people.
export function SmallScreenConversationList() {
  const { systemRole } = useConversationDirectory();
  const { conversations, loading, failure } = useListedConversations();
  const [folder] = useAtom(conversationFolderAtom);
  const [query] = useAtom(conversationQueryAtom);
  const listed = useMemo(() => filterStartPageConversations(conversations, folder, query), [conversations, folder, query]);
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className={cn('sticky top-0 z-10 flex flex-col gap-2 border-b bg-background p-3')}>
        <div className="flex gap-2">
          <NewConversationButton systemRole={systemRole} compact />
          <div className="flex-1">
            <SearchField />
          </div>
        </div>
        <FolderTabs />
      </div>
      <ConversationListView conversations={listed} people={[]} loading={loading} failure={failure} />
    </div>
  );
}

export default function ChatSidePanel() {
  return <ChatSidebarContent />;
}
