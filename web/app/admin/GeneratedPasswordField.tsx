// A temporary password field with its "generate" button: the made password goes into the field
// and the sign-in details onto the clipboard.
import type { Control, FieldValues, Path, PathValue, UseFormSetValue } from 'react-hook-form';
import { Button } from '../kit/button';
import { FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from '../kit/form';
import { Input } from '../kit/input';
import { adminMessages as text } from './messages';
import { generateAndCopyPassword } from './password-generation';

interface GeneratedPasswordFieldProps<Values extends FieldValues> {
  control: Control<Values>;
  name: Path<Values>;
  label: string;
  setValue: UseFormSetValue<Values>;
  // The address the details are for, read when the button is pressed.
  email: () => string;
  missingEmailText: string;
}

export function GeneratedPasswordField<Values extends FieldValues>({ control, name, label, setValue, email, missingEmailText }: GeneratedPasswordFieldProps<Values>) {
  const generate = () =>
    generateAndCopyPassword(email(), (password) => setValue(name, password as PathValue<Values, Path<Values>>, { shouldValidate: true }), missingEmailText);
  return (
    <FormField
      control={control}
      name={name}
      render={({ field }) => (
        <FormItem>
          <FormLabel>{label}</FormLabel>
          <div className="flex gap-2">
            <FormControl>
              <Input dir="ltr" className="font-mono" autoComplete="off" placeholder={text.passwordPlaceholder} {...field} />
            </FormControl>
            <Button type="button" variant="outline" onClick={() => void generate()}>
              {text.generatePassword}
            </Button>
          </div>
          <FormDescription>{text.generateHint}</FormDescription>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}
