// An organisation's logo in a square with soft corners, or its initials on a gradient when it
// has no logo or the logo cannot be loaded.
import { useState, type CSSProperties } from 'react';
import { cn } from '../kit/cn';
import { organizationGradient, organizationInitials } from './organization-avatar-style';

export interface OrganizationAvatarProps {
  title: string;
  logoUrl?: string | null | undefined;
  className?: string;
  style?: CSSProperties;
}

export function OrganizationAvatar({ title, logoUrl, className, style }: OrganizationAvatarProps) {
  const logo = logoUrl?.trim() || null;
  const [failedLogo, setFailedLogo] = useState<string | null>(null);
  const showLogo = logo !== null && failedLogo !== logo;
  return (
    <span
      data-slot="organization-avatar"
      className={cn('inline-flex size-10 shrink-0 items-center justify-center overflow-hidden rounded-lg text-sm font-bold text-white', className)}
      style={showLogo ? style : { background: organizationGradient(title), ...style }}
    >
      {showLogo ? (
        <img src={logo} alt="" loading="lazy" className="size-full object-cover" onError={() => setFailedLogo(logo)} />
      ) : (
        <span aria-hidden="true">{organizationInitials(title)}</span>
      )}
    </span>
  );
}
