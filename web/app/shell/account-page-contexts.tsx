// The state the account pages share with their page header: whether the add dialog is open and,
// for the users and groups pages, the search. Provided once around every account page.
import { createContext, useContext, useMemo, useRef, useState, type ReactNode } from 'react';

export interface SearchPageContextValue {
  addDialogOpen: boolean;
  setAddDialogOpen(open: boolean): void;
  searchText: string;
  setSearchText(text: string): void;
  searching: boolean;
  setSearching(searching: boolean): void;
  // Runs the search with the current text; the page installs what it does.
  triggerSearch(): void;
  setSearchTrigger(trigger: (() => void) | null): void;
}

export interface UsersPageContextValue extends SearchPageContextValue {
  // Run after a user was added; the page installs it.
  afterUserAdded: (() => void) | null;
  setAfterUserAdded(callback: (() => void) | null): void;
}

export interface AddDialogContextValue {
  addDialogOpen: boolean;
  setAddDialogOpen(open: boolean): void;
}

const UsersPageContext = createContext<UsersPageContextValue | null>(null);
const GroupsPageContext = createContext<SearchPageContextValue | null>(null);
const AddDialogContext = createContext<AddDialogContextValue | null>(null);

function useSearchPageState(): SearchPageContextValue {
  const [addDialogOpen, setAddDialogOpen] = useState(false);
  const [searchText, setSearchText] = useState('');
  const [searching, setSearching] = useState(false);
  const trigger = useRef<(() => void) | null>(null);
  return useMemo(
    () => ({
      addDialogOpen,
      setAddDialogOpen,
      searchText,
      setSearchText,
      searching,
      setSearching,
      triggerSearch: () => trigger.current?.(),
      setSearchTrigger: (next: (() => void) | null) => {
        trigger.current = next;
      },
    }),
    [addDialogOpen, searchText, searching],
  );
}

export function AccountPageContexts({ children }: { children: ReactNode }) {
  const users = useSearchPageState();
  const groups = useSearchPageState();
  const [afterUserAdded, setAfterUserAdded] = useState<(() => void) | null>(null);
  const [addDialogOpen, setAddDialogOpen] = useState(false);
  const usersValue = useMemo<UsersPageContextValue>(
    () => ({ ...users, afterUserAdded, setAfterUserAdded: (callback) => setAfterUserAdded(() => callback) }),
    [users, afterUserAdded],
  );
  const addDialog = useMemo(() => ({ addDialogOpen, setAddDialogOpen }), [addDialogOpen]);
  return (
    <UsersPageContext.Provider value={usersValue}>
      <GroupsPageContext.Provider value={groups}>
        <AddDialogContext.Provider value={addDialog}>{children}</AddDialogContext.Provider>
      </GroupsPageContext.Provider>
    </UsersPageContext.Provider>
  );
}

function required<T>(value: T | null, name: string): T {
  if (value === null) throw new Error(`${name} must be used inside the account layout`);
  return value;
}

export const useUsersPage = () => required(useContext(UsersPageContext), 'useUsersPage');
export const useGroupsPage = () => required(useContext(GroupsPageContext), 'useGroupsPage');
export const useAddDialog = () => required(useContext(AddDialogContext), 'useAddDialog');
