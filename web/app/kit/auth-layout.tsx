import type { ReactNode } from 'react';
import { Outlet } from 'react-router';
import { BrandMark } from './brand-mark';
import { kitMessages } from './messages';

export const AUTH_BACKGROUND_PATH = '/assets/bg-auth.jpg';

/** The frame of the sign-in pages; the routed page unless children are given. */
export function AuthLayout({ children }: { children?: ReactNode }) {
  return (
    <div className="grid min-h-svh lg:grid-cols-2">
      <div className="flex flex-col gap-4 p-6 md:p-10">
        <div className="flex justify-center md:justify-start">
          <BrandMark />
        </div>
        <div className="flex flex-1 items-center justify-center">
          <div className="w-full max-w-xs">{children ?? <Outlet />}</div>
        </div>
      </div>
      <div className="relative hidden bg-muted lg:block">
        <img
          src={AUTH_BACKGROUND_PATH}
          alt={kitMessages.productName}
          className="absolute inset-0 h-full w-full object-cover dark:brightness-[0.2] dark:grayscale"
        />
      </div>
    </div>
  );
}
