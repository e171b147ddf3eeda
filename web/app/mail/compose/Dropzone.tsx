// A drop area for the mail forms: a drop in which any file is refused is refused as a whole.
import type { ReactNode } from 'react';
import { useDropzone, type Accept, type DropzoneOptions } from 'react-dropzone';
import { cn } from '../../kit/cn';

export interface DropzoneProps extends Omit<DropzoneOptions, 'onDrop' | 'onError' | 'accept'> {
  accept?: Accept;
  onDrop: (files: File[]) => void;
  onError?: (error: Error) => void;
  className?: string;
  children?: ReactNode;
}

export function Dropzone({ accept, maxFiles = 1, maxSize, minSize, onDrop, onError, disabled, className, children, ...options }: DropzoneProps) {
  const { getRootProps, getInputProps, isDragActive } = useDropzone({
    ...options,
    accept,
    maxFiles,
    maxSize,
    minSize,
    disabled,
    onDrop: (accepted, rejected) => {
      const first = rejected[0]?.errors[0];
      if (first) return onError?.(new Error(first.message));
      onDrop(accepted);
    },
  });
  return (
    <div
      {...getRootProps({
        role: 'button',
        className: cn('flex flex-col items-center gap-1 rounded-md border border-dashed p-4 text-center text-sm text-muted-foreground', isDragActive && 'ring-2 ring-ring', className),
      })}
      data-testid="mail-dropzone"
    >
      <input {...getInputProps()} />
      {children}
    </div>
  );
}
