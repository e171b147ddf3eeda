import { Input as InputPrimitive } from '@base-ui/react/input';
import { XIcon } from 'lucide-react';
import { useCallback, useRef, useState, type ComponentProps } from 'react';
import { cn } from './cn';
import { assignRef } from './refs';
import { kitMessages } from './messages';

export type InputProps = ComponentProps<'input'> & {
  /**
   * Shows a clear button at the end of a non-empty field. The field then sits in a wrapper,
   * which becomes the root and takes `className`.
   */
  allowClear?: boolean;
};

const fieldClassName =
  'h-9 w-full min-w-0 rounded-md border border-input bg-transparent px-3 py-1 text-base shadow-xs outline-none transition-[color,box-shadow] selection:bg-primary selection:text-primary-foreground file:inline-flex file:h-7 file:border-0 file:bg-transparent file:text-sm file:font-medium placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 disabled:pointer-events-none disabled:cursor-not-allowed disabled:opacity-50 aria-invalid:border-destructive aria-invalid:ring-destructive/20 md:text-sm dark:bg-input/30';

// Sets the value the way typing does, so React reports a real change event to `onChange`
// (and form libraries that read the element see the new value).
function clearLikeTyping(input: HTMLInputElement) {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set;
  setValue?.call(input, '');
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

export function Input({ className, type, allowClear = false, ref, onChange, ...props }: InputProps) {
  const element = useRef<HTMLInputElement | null>(null);
  const controlled = props.value !== undefined;
  const [uncontrolledFilled, setUncontrolledFilled] = useState(
    () => props.defaultValue !== undefined && String(props.defaultValue) !== '',
  );
  const filled = controlled ? String(props.value ?? '') !== '' : uncontrolledFilled;

  const setRef = useCallback(
    (node: HTMLElement | null) => {
      const input = node instanceof HTMLInputElement ? node : null;
      element.current = input;
      assignRef(ref, input);
    },
    [ref],
  );

  const field = (
    <InputPrimitive
      data-slot="input"
      type={type}
      ref={setRef}
      onChange={(event) => {
        if (!controlled) setUncontrolledFilled(event.currentTarget.value !== '');
        onChange?.(event);
      }}
      className={allowClear ? cn(fieldClassName, 'pe-8') : cn(fieldClassName, className)}
      {...props}
    />
  );

  if (!allowClear) return field;
  return (
    <div className={cn('relative w-full', className)}>
      {field}
      {filled && !props.disabled && !props.readOnly && (
        <button
          type="button"
          aria-label={kitMessages.clearInput}
          className="absolute inset-y-0 end-2 my-auto flex size-5 items-center justify-center rounded-sm text-muted-foreground hover:text-foreground"
          onClick={() => {
            const input = element.current;
            if (!input) return;
            clearLikeTyping(input);
            if (!controlled) input.focus();
          }}
        >
          <XIcon className="size-3.5" aria-hidden="true" />
        </button>
      )}
    </div>
  );
}
