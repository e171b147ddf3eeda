// The Jalali day picker of the mail screens: right to left, noon-safe days, outside days shown
// unless asked otherwise, and arrows drawn for right-to-left reading.
import '@daypicker/react/style.css';
import { DayPicker } from '@daypicker/persian';
import { getDefaultClassNames, type ChevronProps } from '@daypicker/react';
import { IconChevronLeft, IconChevronRight } from '@tabler/icons-react';
import type { ComponentProps } from 'react';
import { cn } from '../kit/cn';

function MirroredChevron({ orientation, className }: ChevronProps) {
  const Arrow = orientation === 'left' ? IconChevronRight : IconChevronLeft;
  return <Arrow className={cn('size-4', className)} aria-hidden="true" />;
}

export function CalendarJalali({ className, classNames, showOutsideDays = true, components, ...props }: ComponentProps<typeof DayPicker>) {
  const defaults = getDefaultClassNames();
  const merged = Object.fromEntries(
    Object.entries(defaults).map(([key, value]) => [key, cn(value, classNames?.[key as keyof typeof defaults])]),
  ) as typeof defaults;
  return (
    <DayPicker
      dir="rtl"
      noonSafe
      showOutsideDays={showOutsideDays}
      className={cn('p-3', className)}
      classNames={merged}
      components={{ Chevron: MirroredChevron, ...components }}
      {...props}
    />
  );
}
