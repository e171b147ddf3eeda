// The main window's routes. Every page is its own module, loaded on first use inside the route
// error fallback and the page loader; every redirect replaces the history entry.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { Navigate, Outlet, type RouteObject } from 'react-router';
import { AuthLayout } from '../kit/auth-layout';
import { LoadedRoute } from '../kit/route-error-boundary';
import type { AreaKey } from '../areas/area-catalogue';
import { NotFoundPage } from '../shell/NotFoundPage';
import { ProtectedShell } from '../shell/ProtectedShell';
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
const PanelLayout = lazy(() => import('../shell/PanelLayout').then((m) => ({ default: m.PanelLayout })));
const AccountLayout = lazy(() => import('../shell/AccountLayout').then((m) => ({ default: m.AccountLayout })));
const ProfilePage = lazy(() => import('../profile/ProfilePage'));
const MailboxPage = lazy(() => import('../mail/MailboxPage'));
const EncryptionKeysPage = lazy(() => import('../mail/EncryptionKeysPage'));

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
    { path: 'highlights', element: area('highlights') },
    { path: 'compose', element: area('compose') },
    { path: 'sticky-note', element: area('sticky-note') },
    { path: 'calendar', element: area('calendar') },
    { path: 'whiteboard', element: area('whiteboard') },
    { path: 'whiteboard/:boardId', element: area('whiteboard-editor') },
    { path: 'files', element: area('files') },
    { path: 'assistant', element: area('assistant') },
    { path: 'assistant/:sessionId', element: area('assistant') },
    // The chat page reads the conversation from the address itself.
    { path: 'chat', element: area('chat'), children: [{ index: true, element: null }, { path: ':conversationId', element: null }] },
  ],
};

const accountRoutes: RouteObject = {
  path: '/account',
  element: loaded(AccountLayout),
  children: [
    { index: true, element: redirect('/account/profile') },
    { path: 'profile', element: loaded(ProfilePage) },
    { path: 'notifications', element: area('account-notifications') },
    {
      element: (
        <AdminGuard>
          <Outlet />
        </AdminGuard>
      ),
      children: [
        { path: 'groups', element: area('account-groups') },
        { path: 'users', element: area('account-users') },
        { path: 'templates', element: area('account-templates') },
        { path: 'highlights', element: area('account-highlights') },
        { path: 'highlights/:highlightId/pages', element: area('account-highlight-pages') },
        { path: 'highlights/:highlightId/pages/new', element: area('account-highlight-editor') },
        { path: 'highlights/:highlightId/pages/:pageId/edit', element: area('account-highlight-editor') },
      ],
    },
    { path: 'sessions', element: area('account-sessions') },
    { path: 'api-keys', element: area('account-api-keys') },
    { path: 'signatures', element: area('account-signatures') },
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
      { element: <ProtectedShell />, children: [panelRoutes, accountRoutes] },
      { path: '/', element: redirect('/panel') },
      // The desktop host opens the main window at its page's own address.
      { path: '/index.html', element: redirect('/') },
      { path: '/sticky-note', element: area('sticky-note') },
      { path: '/calendar', element: area('calendar') },
      { path: '/whiteboard-test', element: area('whiteboard-test') },
      { path: '*', element: <NotFoundPage /> },
    ],
  },
];
