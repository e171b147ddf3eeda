// The day picker and its calendar library load only when a date is first picked.
import { lazy, Suspense, type ComponentProps } from 'react';
import { Skeleton } from '../kit/skeleton';
import type { CalendarJalali } from './CalendarJalali';

const Calendar = lazy(() => import('./CalendarJalali').then((module) => ({ default: module.CalendarJalali })));

export function CalendarJalaliLazy(props: ComponentProps<typeof CalendarJalali>) {
  return (
    <Suspense fallback={<Skeleton className="h-72 w-64" />}>
      <Calendar {...props} />
    </Suspense>
  );
}
