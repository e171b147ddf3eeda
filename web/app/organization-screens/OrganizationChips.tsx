// The sign-in pages' row of organisations (desktop host only): choosing one switches to it, an
// organisation that is not active can be deleted, and the dashed button adds another.
import { IconCheck, IconLoader2, IconPlus, IconX } from '@tabler/icons-react';
import { useState } from 'react';
import { cn } from '../kit/cn';
import { Tooltip, TooltipContent, TooltipTrigger } from '../kit/tooltip';
import type { ServerProfile } from '../organizations/server-profile';
import { switchOrganization } from '../organizations/switch';
import { isDesktopHost } from '../runtime/environment';
import { DeleteServerConfirm } from './DeleteServerConfirm';
import { orgScreenMessages as text } from './messages';
import { OrganizationAvatar } from './OrganizationAvatar';
import { useServerProfiles } from './use-server-profiles';
import { loggableError } from '../api/loggable-error';

export interface OrganizationChipsProps {
  onAddServer?: () => void;
  disabled?: boolean;
  className?: string;
}

export function OrganizationChips({ onAddServer, disabled = false, className }: OrganizationChipsProps) {
  const { profiles, activeId, canDelete } = useServerProfiles();
  const [switchingTo, setSwitchingTo] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<ServerProfile | null>(null);
  const [deleting, setDeleting] = useState(false);
  if (!isDesktopHost() || (profiles.length === 0 && !onAddServer)) return null;
  const locked = disabled || switchingTo !== null || deleting;

  const choose = (profile: ServerProfile) => {
    if (locked || profile.id === activeId) return;
    setSwitchingTo(profile.id);
    // Its default road: the window location is assigned, which loads the page afresh.
    switchOrganization(profile).catch((error: unknown) => {
      setSwitchingTo(null);
      console.error('Organization switch from login failed:', loggableError(error));
    });
  };

  return (
    <div className={cn('flex flex-wrap items-center justify-center gap-3', className)}>
      <div role="listbox" aria-label={text.chooseServer} className="flex flex-wrap justify-center gap-3">
        {profiles.map((profile) => {
          const active = profile.id === activeId;
          return (
            <div key={profile.id} className="group relative">
              <Tooltip>
                <TooltipTrigger asChild>
                  <button
                    type="button"
                    role="option"
                    aria-selected={active}
                    aria-label={profile.appEnvTitle}
                    disabled={locked}
                    onClick={() => choose(profile)}
                    className={cn('relative rounded-xl transition disabled:opacity-60', active && 'ring-2 ring-primary ring-offset-2')}
                  >
                    <OrganizationAvatar title={profile.appEnvTitle} logoUrl={profile.runtimeConfig.appEnvLogoUrl} className="size-12" />
                    {active && (
                      <span className="absolute -end-1 -bottom-1 flex size-4 items-center justify-center rounded-full bg-primary text-primary-foreground">
                        <IconCheck className="size-3" aria-hidden="true" />
                      </span>
                    )}
                    {switchingTo === profile.id && (
                      <span className="absolute inset-0 flex items-center justify-center rounded-xl bg-background/70">
                        <IconLoader2 className="size-5 animate-spin" aria-hidden="true" />
                      </span>
                    )}
                  </button>
                </TooltipTrigger>
                <TooltipContent>{profile.appEnvTitle}</TooltipContent>
              </Tooltip>
              {!active && canDelete(profile.id) && (
                <button
                  type="button"
                  aria-label={text.deleteNamed(profile.appEnvTitle)}
                  disabled={locked}
                  onClick={() => setConfirming(profile)}
                  className="absolute -top-1 -start-1 hidden size-4 items-center justify-center rounded-full bg-destructive text-white group-hover:flex focus-visible:flex"
                >
                  <IconX className="size-3" aria-hidden="true" />
                </button>
              )}
            </div>
          );
        })}
      </div>
      {onAddServer && (
        <Tooltip>
          <TooltipTrigger asChild>
            <button
              type="button"
              aria-label={text.addServer}
              disabled={locked}
              onClick={onAddServer}
              className="flex size-12 items-center justify-center rounded-xl border-2 border-dashed text-muted-foreground hover:text-foreground disabled:opacity-60"
            >
              <IconPlus aria-hidden="true" />
            </button>
          </TooltipTrigger>
          <TooltipContent>{text.addServer}</TooltipContent>
        </Tooltip>
      )}
      <DeleteServerConfirm
        profile={confirming}
        description={text.deleteFromList}
        onBusyChange={setDeleting}
        onOpenChange={(open) => !open && setConfirming(null)}
      />
    </div>
  );
}
