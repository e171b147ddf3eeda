// The five-slot code field, left to right, digits only.
import { OTPInput, REGEXP_ONLY_DIGITS, type SlotProps } from 'input-otp';
import type { Ref } from 'react';
import { cn } from '../kit/cn';
import { OTP_CODE_LENGTH } from './validation';

function Slot({ char, isActive, hasFakeCaret }: SlotProps) {
  return (
    <div
      className={cn(
        'relative flex size-10 items-center justify-center rounded-md border text-lg shadow-xs transition-all',
        isActive && 'z-10 border-ring ring-[3px] ring-ring/50',
      )}
    >
      {char}
      {hasFakeCaret && <div className="pointer-events-none absolute inset-0 flex items-center justify-center"><div className="h-4 w-px animate-pulse bg-foreground" /></div>}
    </div>
  );
}

export interface OtpCodeFieldProps {
  value: string;
  onChange: (value: string) => void;
  onBlur?: () => void;
  disabled?: boolean;
  id?: string;
  inputRef?: Ref<HTMLInputElement>;
  'aria-invalid'?: boolean;
  'aria-describedby'?: string;
}

export function OtpCodeField({ value, onChange, onBlur, disabled, id, inputRef, ...aria }: OtpCodeFieldProps) {
  return (
    <div dir="ltr" className="flex justify-center">
      <OTPInput
        {...aria}
        ref={inputRef}
        id={id}
        value={value}
        onChange={onChange}
        onBlur={onBlur}
        disabled={disabled}
        maxLength={OTP_CODE_LENGTH}
        pattern={REGEXP_ONLY_DIGITS}
        inputMode="numeric"
        autoComplete="one-time-code"
        containerClassName="flex items-center gap-2 has-disabled:opacity-50"
        render={({ slots }) => (
          <>
            {slots.map((slot, index) => (
              <Slot key={index} {...slot} />
            ))}
          </>
        )}
      />
    </div>
  );
}
