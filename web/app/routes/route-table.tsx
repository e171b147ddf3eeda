// The main window's routes. Every page is its own module, loaded on first use inside the route
// error fallback and the page loader; every redirect replaces the history entry.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { Navigate, Outlet, type RouteObject } from 'react-router';
import { AuthLayout } from '../kit/auth-layout';
import { LoadedRoute } from '../kit/route-error-boundary';
import type { AreaKey } from '../areas/area-catalogue';
import { NotFoundPage } from '../shell/NotFoundPage';
import { BootstrapGate } from './BootstrapGate';
import { AdminGuard, AuthGuard } from './guards';

const AboutPage = lazy(() => import('../user-menu/AboutPage'));
const ServerSetupPage = lazy(() => import('../organization-screens/ServerSetupPage'));
const PasswordLoginPage = lazy(() => import('../auth-pages/PasswordLoginPage'));
const OtpLoginPage = lazy(() => import('../auth-pages/OtpLoginPage'));
const ForgotPasswordPage = lazy(() => import('../auth-pages/ForgotPasswordPage'));
const ChangePasswordRequiredPage = lazy(() => import('../auth-pages/ChangePasswordRequiredPage'));
const AreaPage = lazy(() => import('../areas/AreaEmptyPage'));
// The signed-in shell is not part of a start that lands on a sign-in or setup page.
// The signed-in pages' hosts (chat socket, calls, audio) are loaded with the first signed-in page.
const ProtectedShell = lazy(() => import('../shell/ProtectedShell').then((m) => ({ default: m.ProtectedShell })));
const PanelLayout = lazy(() => import('../shell/PanelLayout').then((m) => ({ default: m.PanelLayout })));
const AccountLayout = lazy(() => import('../shell/AccountLayout').then((m) => ({ default: m.AccountLayout })));
const ProfilePage = lazy(() => import('../profile/ProfilePage'));
const UsersPage = lazy(() => import('../admin/UsersPage').then((m) => ({ default: m.UsersPage })));
const GroupsPage = lazy(() => import('../admin/GroupsPage').then((m) => ({ default: m.GroupsPage })));
const AccountSessionsPage = lazy(() => import('../account-security/AccountSessionsPage').then((m) => ({ default: m.AccountSessionsPage })));
const ApiKeysPage = lazy(() => import('../account-security/ApiKeysPage').then((m) => ({ default: m.ApiKeysPage })));
const FileManagerPage = lazy(() => import('../drive/FileManagerPage'));
const WhiteboardListPage = lazy(() => import('../whiteboard/WhiteboardListPage'));
const WhiteboardEditorPage = lazy(() => import('../whiteboard/WhiteboardEditorPage'));
const WhiteboardTestPage = lazy(() => import('../whiteboard/WhiteboardTestPage'));
const StickyNoteBoardPage = lazy(() => import('../sticky-notes/StickyNoteBoardPage'));
const ChatPage = lazy(() => import('../chat/page/ChatPage'));
const CalendarPage = lazy(() => import('../calendar/CalendarPage'));
const AssistantPage = lazy(() => import('../assistant/AssistantPage'));
const HighlightsPage = lazy(() => import('../highlights/HighlightsPage'));
const HighlightAdminPage = lazy(() => import('../highlights/admin/HighlightAdminPage'));
const HighlightPagesAdmin = lazy(() => import('../highlights/admin/HighlightPagesAdmin'));
const HighlightPageEditor = lazy(() => import('../highlights/admin/HighlightPageEditor'));
const MailboxPage = lazy(() => import('../mail/MailboxPage'));
const EncryptionKeysPage = lazy(() => import('../mail/EncryptionKeysPage'));
const ComposePage = lazy(() => import('../mail/compose/ComposePage'));
const TemplatesPage = lazy(() => import('../mail/templates/TemplatesPage'));
const SignaturesPage = lazy(() => import('../mail/signatures/SignaturesPage'));
const NotificationSettingsPage = lazy(() => import('../notification-settings/NotificationSettingsPage'));

function loaded(Page: LazyExoticComponent<ComponentType>) {
  return (
    <LoadedRoute>
      <Page />
    </LoadedRoute>
  );
}

function area(key: AreaKey) {
  return (
    <LoadedRoute>
      <AreaPage area={key} />
    </LoadedRoute>
  );
}

const redirect = (to: string) => <Navigate to={to} replace />;

const panelRoutes: RouteObject = {
  path: '/panel',
  element: loaded(PanelLayout),
  children: [
    { index: true, element: redirect('/panel/chat') },
    { path: 'messages', element: loaded(MailboxPage) },
    { path: 'highlights', element: loaded(HighlightsPage) },
    { path: 'compose', element: loaded(ComposePage) },
    { path: 'sticky-note', element: loaded(StickyNoteBoardPage) },
    { path: 'calendar', element: loaded(CalendarPage) },
    { path: 'whiteboard', element: loaded(WhiteboardListPage) },
    { path: 'whiteboard/:boardId', element: loaded(WhiteboardEditorPage) },
    { path: 'files', element: loaded(FileManagerPage) },
    { path: 'assistant', element: loaded(AssistantPage) },
    { path: 'assistant/:sessionId', element: loaded(AssistantPage) },
    // The chat page reads the conversation from the address itself.
    { path: 'chat', element: loaded(ChatPage), children: [{ index: true, element: null }, { path: ':conversationId', element: null }] },
  ],
};

const accountRoutes: RouteObject = {
  path: '/account',
  element: loaded(AccountLayout),
  children: [
    { index: true, element: redirect('/account/profile') },
    { path: 'profile', element: loaded(ProfilePage) },
    { path: 'notifications', element: loaded(NotificationSettingsPage) },
    {
      element: (
        <AdminGuard>
          <Outlet />
        </AdminGuard>
      ),
      children: [
        { path: 'groups', element: loaded(GroupsPage) },
        { path: 'users', element: loaded(UsersPage) },
        { path: 'templates', element: loaded(TemplatesPage) },
        { path: 'highlights', element: loaded(HighlightAdminPage) },
        { path: 'highlights/:highlightId/pages', element: loaded(HighlightPagesAdmin) },
        { path: 'highlights/:highlightId/pages/new', element: loaded(HighlightPageEditor) },
        { path: 'highlights/:highlightId/pages/:pageId/edit', element: loaded(HighlightPageEditor) },
      ],
    },
    { path: 'sessions', element: loaded(AccountSessionsPage) },
    { path: 'api-keys', element: loaded(ApiKeysPage) },
    { path: 'signatures', element: loaded(SignaturesPage) },
    { path: 'encryption-keys', element: loaded(EncryptionKeysPage) },
  ],
};

export const routeTable: RouteObject[] = [
  {
    element: (
      <BootstrapGate>
        <Outlet />
      </BootstrapGate>
    ),
    children: [
      { path: '/404', element: <NotFoundPage /> },
      { path: '/about', element: loaded(AboutPage) },
      {
        path: '/auth',
        element: (
          <AuthGuard kind="guest">
            <AuthLayout />
          </AuthGuard>
        ),
        children: [
          { index: true, element: redirect('/auth/login/psw') },
          { path: 'login', element: redirect('/auth/login/psw') },
          { path: 'server-setup', element: loaded(ServerSetupPage) },
          { path: 'login/psw', element: loaded(PasswordLoginPage) },
          { path: 'login/otp', element: loaded(OtpLoginPage) },
          { path: 'forgot-password', element: loaded(ForgotPasswordPage) },
        ],
      },
      {
        path: '/auth/change-password-required',
        element: (
          <AuthGuard kind="protected">
            <AuthLayout>{loaded(ChangePasswordRequiredPage)}</AuthLayout>
          </AuthGuard>
        ),
      },
      { element: loaded(ProtectedShell), children: [panelRoutes, accountRoutes] },
      { path: '/', element: redirect('/panel') },
      // The desktop host opens the main window at its page's own address.
      { path: '/index.html', element: redirect('/') },
      { path: '/sticky-note', element: loaded(StickyNoteBoardPage) },
      { path: '/calendar', element: area('calendar') },
      { path: '/whiteboard-test', element: loaded(WhiteboardTestPage) },
      { path: '*', element: <NotFoundPage /> },
    ],
  },
];
