// The signed-in person's menu, in the rail (avatar only) or in a side panel (avatar, name and
// e-mail). Desktop items render only inside the host.
import { IconChevronDown, IconDownload, IconInfoCircle, IconLogout, IconNews, IconUser } from '@tabler/icons-react';
import { useEffect, useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { DesktopUpdateMenuItem } from '../../desktop/DesktopUpdateMenuItem';
import { useDesktopUpdate } from '../../desktop/desktop-update-store';
import { LaunchAtLoginMenuItem } from '../../desktop/LaunchAtLoginMenuItem';
import { openExternal } from '../../desktop/open-external';
import { Badge } from '../kit/badge';
import { Button } from '../kit/button';
import { cn } from '../kit/cn';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '../kit/dropdown-menu';
import { Skeleton } from '../kit/skeleton';
import { ThemeMenu } from '../kit/theme/theme-menu';
import { toast } from '../kit/toast/toaster';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import { useIsMobile } from '../kit/use-is-mobile';
import { AddServerDialog } from '../organization-screens/AddServerDialog';
import { DeleteServerConfirm } from '../organization-screens/DeleteServerConfirm';
import { orgScreenMessages } from '../organization-screens/messages';
import { OrganizationAvatar } from '../organization-screens/OrganizationAvatar';
import { ServerSwitchOverlay } from '../organization-screens/ServerSwitchOverlay';
import { UserMenuOrganizations } from '../organization-screens/UserMenuOrganizations';
import { signOutLabel, useSignOut } from '../organization-screens/use-sign-out';
import { useServerProfiles } from '../organization-screens/use-server-profiles';
import { organizationMessages } from '../organizations/messages';
import { saveActiveServerProfile } from '../organizations/organization-store';
import type { ServerProfile } from '../organizations/server-profile';
import { switchOrganization } from '../organizations/switch';
import { buildVersion } from '../runtime/build-settings';
import { isDesktopHost } from '../runtime/environment';
import { desktopDownloadUrl, discoveryOrigin } from '../runtime/runtime-config';
import { readStoredTenantDomain } from '../runtime/tenant-domain';
import { useAuth } from '../session/auth-context';
import { readStoredSession, type SessionUser } from '../session/session-store';
import type { Profile } from '../contracts/auth';
import { userMenuMessages as text } from './messages';
import { menuPerson } from './person';
import { PersonAvatar } from './PersonAvatar';
import { ReleaseNotesSheet } from './ReleaseNotesSheet';
import { loggableError } from '../api/loggable-error';
import { NotificationBell } from '../notification-list/NotificationBell';
import { MuteNotificationsMenuItem } from '../notification-settings/MuteNotificationsMenuItem';

export interface UserMenuProps {
  variant?: 'sidebar' | 'rail';
  className?: string;
  // The notification bell above the trigger; it joins with the in-app notification list.
  showNotifications?: boolean;
}

function openOutside(url: string): void {
  openExternal(url).catch((error: unknown) => console.error('Failed to open an outside address:', loggableError(error)));
}

function UpdateDot() {
  return <span data-slot="update-dot" className="absolute -top-0.5 -start-0.5 size-2.5 animate-pulse rounded-full bg-primary ring-2 ring-background" />;
}

function MenuSkeleton({ variant }: { variant: 'sidebar' | 'rail' }) {
  if (variant === 'rail') return <Skeleton className="size-10 rounded-lg" />;
  return (
    <Button variant="ghost" size="lg" disabled className="h-12 w-full justify-start gap-2">
      <Skeleton className="size-8 rounded-full" />
      <span className="flex flex-1 flex-col gap-1">
        <Skeleton className="h-3 w-24" />
        <Skeleton className="h-3 w-32" />
      </span>
      <Skeleton className="size-4" />
    </Button>
  );
}

// Desktop: the organisation remembers who signed in to it last, with the profile's own name.
// Only the person whose session the active organisation holds is recorded: right after a switch
// the page may still show the person of the organisation it left.
function useRecordLastUser(desktop: boolean, user: SessionUser | null, profile: Profile | null, reload: () => void, activeId: string | null) {
  const tenant = readStoredTenantDomain();
  const fullName = profile?.fullName?.trim() || null;
  const avatarUrl = profile?.avatarUrl?.trim() || null;
  useEffect(() => {
    if (!desktop || !user || !profile || readStoredSession()?.user?.id !== user.id) return;
    saveActiveServerProfile({
      lastUserId: user.id,
      ...(fullName ? { lastUserName: fullName } : {}),
      ...(user.email ? { lastUserEmail: user.email } : {}),
      ...(avatarUrl ? { lastUserAvatarUrl: avatarUrl } : {}),
    })
      .catch((error: unknown) => console.error('Failed to refresh Active Organization profile', loggableError(error)))
      .finally(reload);
  }, [desktop, user?.id, user?.email, profile !== null, fullName, avatarUrl, tenant, activeId, reload]);
}

export function UserMenu({ variant = 'sidebar', className, showNotifications = true }: UserMenuProps) {
  const { user, profile, loading, updateProfile } = useAuth();
  const navigate = useNavigate();
  const isMobile = useIsMobile();
  const desktop = isDesktopHost();
  const update = useDesktopUpdate();
  const servers = useServerProfiles();
  const [notesOpen, setNotesOpen] = useState(false);
  const [addOpen, setAddOpen] = useState(false);
  const [switchingTo, setSwitchingTo] = useState<ServerProfile | null>(null);
  const [deleting, setDeleting] = useState<ServerProfile | null>(null);
  const person = user && profile ? menuPerson(user, profile) : null;
  const signOut = useSignOut(servers.profiles, servers.active);
  useRecordLastUser(desktop, user, profile, servers.reload, servers.activeId);

  if (loading || !person) return <div className={className}><MenuSkeleton variant={variant} /></div>;

  const updateAvailable = desktop && update.updateAvailable;
  const accessibleName = updateAvailable ? `${person.name}${text.updateAvailableSuffix}` : person.name;
  const showOrgBadge = desktop && servers.active !== null && servers.profiles.length > 1;

  const choose = (target: ServerProfile) => {
    if (switchingTo) return;
    setSwitchingTo(target);
    switchOrganization(target, {
      navigate: (path) => void navigate(path, { replace: true }),
      reload: () => window.location.reload(),
    }).catch((error: unknown) => {
      setSwitchingTo(null);
      console.error('Organization switch failed:', loggableError(error));
      toast.error(organizationMessages.switchFailed);
    });
  };

  const askDelete = (target: ServerProfile) => {
    if (!servers.canDelete(target.id)) toast.error(organizationMessages.deleteActiveFirst);
    else setDeleting(target);
  };

  const trigger =
    variant === 'rail' ? (
      <Tooltip>
        <TooltipTrigger asChild>
          <DropdownMenuTrigger asChild>
            <Button variant="ghost" size="icon-lg" aria-label={accessibleName} data-slot="user-menu-trigger" className="relative size-10">
              {showOrgBadge && servers.active && (
                <OrganizationAvatar
                  title={servers.active.appEnvTitle}
                  logoUrl={servers.active.runtimeConfig.appEnvLogoUrl}
                  className="absolute -end-1 -bottom-1 size-5 rounded-md text-[8px] ring-2 ring-background"
                />
              )}
              <span className="relative">
                <PersonAvatar person={person} />
                {updateAvailable && <UpdateDot />}
              </span>
            </Button>
          </DropdownMenuTrigger>
        </TooltipTrigger>
        <TooltipContent side="left">{person.name}</TooltipContent>
      </Tooltip>
    ) : (
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" size="lg" aria-label={accessibleName} data-slot="user-menu-trigger" className="h-12 w-full justify-start gap-2 px-2">
          <span className="relative">
            <PersonAvatar person={person} />
            {updateAvailable && <UpdateDot />}
          </span>
          <span className="flex min-w-0 flex-1 flex-col text-start">
            <span className="truncate text-sm font-medium">{person.name}</span>
            <span className="truncate text-xs text-muted-foreground">{person.email}</span>
          </span>
          <IconChevronDown className="size-4 text-muted-foreground" aria-hidden="true" />
        </Button>
      </DropdownMenuTrigger>
    );

  const side = variant === 'rail' ? 'left' : isMobile ? 'bottom' : 'right';

  return (
    <div className={cn(variant === 'sidebar' && 'w-full', showNotifications && (variant === 'rail' ? 'flex flex-col items-center gap-1' : 'flex flex-col items-start gap-1'), className)}>
      {showNotifications && <NotificationBell />}
      <DropdownMenu>
        {trigger}
        <DropdownMenuContent side={side} align="end" sideOffset={4} className="min-w-56" data-slot="user-menu-content">
          <DropdownMenuLabel className="flex items-center gap-2">
            <PersonAvatar person={person} />
            <span className="flex min-w-0 flex-col">
              <span className="truncate">{person.name}</span>
              <span className="truncate text-xs font-normal text-muted-foreground" dir="ltr">
                {person.email}
              </span>
            </span>
          </DropdownMenuLabel>
          {desktop && <DesktopUpdateMenuItem updateLabel={text.updateTo} installingLabel={text.installing} />}
          <DropdownMenuSeparator />
          <DropdownMenuItem asChild>
            <Link to="/account/profile">
              <IconUser aria-hidden="true" />
              {text.account}
            </Link>
          </DropdownMenuItem>
          <MuteNotificationsMenuItem />
          <DropdownMenuSeparator />
          <ThemeMenu profileTheme={profile?.theme ?? null} saveTheme={(theme) => updateProfile({ theme })} />
          <DropdownMenuSeparator />
          <DropdownMenuItem onSelect={() => setNotesOpen(true)}>
            <IconNews aria-hidden="true" />
            <span className="flex-1">{text.releaseNotes}</span>
            <Badge variant="secondary" dir="ltr">
              {buildVersion()}
            </Badge>
          </DropdownMenuItem>
          <DropdownMenuItem onSelect={() => openOutside(discoveryOrigin())}>
            <IconInfoCircle aria-hidden="true" />
            {text.about}
          </DropdownMenuItem>
          {!desktop && (
            <DropdownMenuItem onSelect={() => openOutside(desktopDownloadUrl())}>
              <IconDownload aria-hidden="true" />
              {text.downloadDesktop}
            </DropdownMenuItem>
          )}
          {desktop && <LaunchAtLoginMenuItem label={text.launchAtLogin} />}
          {desktop && (
            <UserMenuOrganizations
              profiles={servers.profiles}
              activeId={servers.activeId}
              onAdd={() => setAddOpen(true)}
              onChoose={choose}
              onDelete={askDelete}
            />
          )}
          <DropdownMenuSeparator />
          <DropdownMenuItem variant="destructive" onSelect={() => void signOut()}>
            <IconLogout aria-hidden="true" />
            {signOutLabel(servers.profiles, servers.active)}
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      <ReleaseNotesSheet open={notesOpen} onOpenChange={setNotesOpen} />
      {desktop && (
        <>
          <AddServerDialog open={addOpen} onOpenChange={setAddOpen} onComplete={servers.reload} />
          <ServerSwitchOverlay open={switchingTo !== null} title={switchingTo?.appEnvTitle ?? ''} logoUrl={switchingTo?.runtimeConfig.appEnvLogoUrl} />
          <DeleteServerConfirm profile={deleting} description={orgScreenMessages.deleteWithSignIn} onOpenChange={(open) => !open && setDeleting(null)} />
        </>
      )}
    </div>
  );
}
