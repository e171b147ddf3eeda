// Covers the page while the menu switches to another organisation.
import { IconArrowsExchange } from '@tabler/icons-react';
import { Dialog, DialogContent, DialogDescription, DialogTitle } from '../kit/dialog';
import { orgScreenMessages as text } from './messages';
import { OrganizationAvatar } from './OrganizationAvatar';

export interface ServerSwitchOverlayProps {
  open: boolean;
  title: string;
  logoUrl?: string | null | undefined;
}

export function ServerSwitchOverlay({ open, title, logoUrl }: ServerSwitchOverlayProps) {
  return (
    <Dialog open={open}>
      <DialogContent
        aria-busy="true"
        showCloseButton={false}
        onEscapeKeyDown={(event) => event.preventDefault()}
        onPointerDownOutside={(event) => event.preventDefault()}
        className="flex flex-col items-center gap-4 text-center"
      >
        <OrganizationAvatar title={title} logoUrl={logoUrl} className="size-16" />
        <IconArrowsExchange className="size-6 animate-pulse text-primary" aria-hidden="true" />
        <DialogTitle>{text.switchingTitle}</DialogTitle>
        <DialogDescription>{text.movingTo(title)}</DialogDescription>
      </DialogContent>
    </Dialog>
  );
}
