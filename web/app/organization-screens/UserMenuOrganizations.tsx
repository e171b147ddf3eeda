// The user menu's organisation section (desktop host only): the list with its add and delete
// buttons, and switching with the full-screen overlay.
import { IconCheck, IconPlus, IconTrash } from '@tabler/icons-react';
import { DropdownMenuGroup, DropdownMenuItem, DropdownMenuLabel, DropdownMenuSeparator } from '../kit/dropdown-menu';
import { cn } from '../kit/cn';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import type { ServerProfile } from '../organizations/server-profile';
import { orgScreenMessages as text } from './messages';
import { OrganizationAvatar } from './OrganizationAvatar';

export interface UserMenuOrganizationsProps {
  profiles: readonly ServerProfile[];
  activeId: string | null;
  onAdd: () => void;
  onChoose: (profile: ServerProfile) => void;
  onDelete: (profile: ServerProfile) => void;
}

export function UserMenuOrganizations({ profiles, activeId, onAdd, onChoose, onDelete }: UserMenuOrganizationsProps) {
  if (profiles.length === 0) return null;
  return (
    <>
      <DropdownMenuSeparator />
      <DropdownMenuLabel className="flex items-center justify-between">
        <span>{text.servers}</span>
        <Tooltip>
          <TooltipTrigger asChild>
            <button type="button" aria-label={text.addServer} onClick={onAdd} className="rounded p-0.5 text-muted-foreground hover:text-foreground">
              <IconPlus className="size-4" aria-hidden="true" />
            </button>
          </TooltipTrigger>
          <TooltipContent>{text.addServer}</TooltipContent>
        </Tooltip>
      </DropdownMenuLabel>
      <DropdownMenuGroup>
        {profiles.map((profile) => {
          const active = profile.id === activeId;
          return (
            <DropdownMenuItem key={profile.id} className="group/server gap-2" data-server-id={profile.id} onSelect={() => !active && onChoose(profile)}>
              <OrganizationAvatar
                title={profile.appEnvTitle}
                logoUrl={profile.runtimeConfig.appEnvLogoUrl}
                className={cn('size-6 rounded-full text-[10px]', active && 'ring-2 ring-primary')}
              />
              <span className={cn('flex-1 truncate', active && 'font-bold')}>{profile.appEnvTitle}</span>
              {active ? (
                <IconCheck className="size-4 text-primary" aria-hidden="true" />
              ) : (
                <button
                  type="button"
                  aria-label={text.deleteNamed(profile.appEnvTitle)}
                  className="invisible rounded p-0.5 text-muted-foreground group-hover/server:visible group-focus/server:visible hover:text-destructive"
                  onPointerDown={(event) => event.stopPropagation()}
                  onClick={(event) => {
                    event.stopPropagation();
                    event.preventDefault();
                    onDelete(profile);
                  }}
                >
                  <IconTrash className="size-4" aria-hidden="true" />
                </button>
              )}
            </DropdownMenuItem>
          );
        })}
      </DropdownMenuGroup>
    </>
  );
}
