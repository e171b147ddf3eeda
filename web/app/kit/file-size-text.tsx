import type { ComponentProps } from 'react';
import { formatBytes, normaliseByteCount } from '../format/bytes';
import { cn } from './cn';

export type FileSizeTextProps = Omit<ComponentProps<'span'>, 'children'> & {
  /** A byte count; anything but a finite non-negative number counts as 0. */
  bytes?: number | null;
  /** A size already written out, shown as it is. */
  text?: string;
};

/** A file size, left to right in the Latin face with tabular figures. */
export function FileSizeText({ bytes, text, className, ...props }: FileSizeTextProps) {
  return (
    <span dir="ltr" className={cn('en-font whitespace-nowrap tabular-nums', className)} {...props}>
      {text ?? formatBytes(normaliseByteCount(bytes))}
    </span>
  );
}
