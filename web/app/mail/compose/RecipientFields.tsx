// The to, cc and bcc pickers of a composer; each leaves out the people chosen in the other two.
import type { ReadFailure } from '../../api/read-failed';
import type { ReactNode } from 'react';
import { Label } from '../../kit/label';
import type { PickerOption } from '../../people/picker-options';
import { UserGroupSelector } from '../../people/UserGroupSelector';

export interface Recipients {
  to: PickerOption[];
  cc: PickerOption[];
  bcc: PickerOption[];
}
export type RecipientKind = keyof Recipients;

const ids = (options: readonly PickerOption[]) => options.map((option) => option.id);

export function othersOf(recipients: Recipients, kind: RecipientKind): string[] {
  return (['to', 'cc', 'bcc'] as const).filter((other) => other !== kind).flatMap((other) => ids(recipients[other]));
}

interface RecipientFieldProps {
  id: string;
  label: string;
  placeholder: string;
  kind: RecipientKind;
  recipients: Recipients;
  onChange: (kind: RecipientKind, value: PickerOption[]) => void;
  options: { users: PickerOption[]; groups: PickerOption[]; failed?: ReadFailure | null };
  error?: string | null;
  disabled?: boolean;
  action?: ReactNode;
}

export function RecipientField({ id, label, placeholder, kind, recipients, onChange, options, error, disabled, action }: RecipientFieldProps) {
  return (
    <div className="flex flex-col gap-1" data-testid={`recipients-${kind}`}>
      <div className="flex items-center justify-between">
        <Label htmlFor={id}>{label}</Label>
        {action}
      </div>
      <UserGroupSelector
        multiple
        users={options.users}
        groups={options.groups}
        value={recipients[kind]}
        onChange={(value) => onChange(kind, value)}
        placeholder={placeholder}
        excludeIds={othersOf(recipients, kind)}
        failed={options.failed ?? null}
        disabled={disabled}
      />
      {error && (
        <p role="alert" className="text-xs text-destructive">
          {error}
        </p>
      )}
    </div>
  );
}
