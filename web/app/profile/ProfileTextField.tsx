// A labelled field of the profile forms, with its description under it.
import type { ComponentProps } from 'react';
import type { Control, FieldPath, FieldValues } from 'react-hook-form';
import { FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from '../kit/form';
import { Input } from '../kit/input';

export type ProfileTextFieldProps<Values extends FieldValues> = Omit<ComponentProps<'input'>, 'name' | 'defaultValue'> & {
  control: Control<Values>;
  name: FieldPath<Values>;
  label: string;
  description?: string;
};

export function ProfileTextField<Values extends FieldValues>({ control, name, label, description, ...input }: ProfileTextFieldProps<Values>) {
  return (
    <FormField
      control={control}
      name={name}
      render={({ field }) => (
        <FormItem>
          <FormLabel>{label}</FormLabel>
          <FormControl>
            <Input {...input} {...field} value={field.value ?? ''} />
          </FormControl>
          {description && <FormDescription>{description}</FormDescription>}
          <FormMessage />
        </FormItem>
      )}
    />
  );
}
