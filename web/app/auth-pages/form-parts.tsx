// Pieces the sign-in and account forms are built from: a labelled field (left to right unless
// told otherwise) bound to the form, and the form's root error.
import type { ComponentProps, ReactNode } from 'react';
import type { Control, FieldPath, FieldValues } from 'react-hook-form';
import { FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from '../kit/form';
import { Input } from '../kit/input';

export type TextFormFieldProps<Values extends FieldValues> = Omit<ComponentProps<'input'>, 'name' | 'defaultValue'> & {
  control: Control<Values>;
  name: FieldPath<Values>;
  label: string;
  labelExtra?: ReactNode;
  description?: string;
};

export function TextFormField<Values extends FieldValues>({ control, name, label, labelExtra, description, ...input }: TextFormFieldProps<Values>) {
  return (
    <FormField
      control={control}
      name={name}
      render={({ field }) => (
        <FormItem>
          <div className="flex items-center gap-1">
            <FormLabel>{label}</FormLabel>
            {labelExtra}
          </div>
          <FormControl>
            <Input dir="ltr" {...input} {...field} value={field.value ?? ''} />
          </FormControl>
          {description && <FormDescription>{description}</FormDescription>}
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

export function RootError({ message }: { message: string | undefined }) {
  if (!message) return null;
  return (
    <p role="alert" data-slot="form-root-error" className="text-sm text-destructive">
      {message}
    </p>
  );
}
