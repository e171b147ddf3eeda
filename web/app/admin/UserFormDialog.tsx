// Adding a person (with a temporary password they must change at the first sign-in) or editing one.
import { zodResolver } from '@hookform/resolvers/zod';
import { useEffect } from 'react';
import { useForm, type Resolver } from 'react-hook-form';
import { TextFormField } from '../auth-pages/form-parts';
import type { AdministeredUser } from '../contracts/admin';
import { Button } from '../kit/button';
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from '../kit/dialog';
import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from '../kit/form';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '../kit/select';
import { toast } from '../kit/toast/toaster';
import { useCreateAdminUser, useUpdateAdminUser } from './admin-mutations';
import { adminMessages as text } from './messages';
import { GeneratedPasswordField } from './GeneratedPasswordField';
import {
  addUserFormSchema,
  createUserRequest,
  editUserFormSchema,
  EMPTY_USER_FORM,
  updateUserRequest,
  userFormValues,
  type AddUserFormValues,
} from './user-form';

interface UserFormDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  // Absent: a new person is added.
  user?: AdministeredUser | null;
  onAdded?: () => void;
}

const ROLE_CHOICES = [
  { value: 'user', label: text.roleUser, description: text.roleUserDescription },
  { value: 'admin', label: text.roleAdmin, description: text.roleAdminDescription },
] as const;

export function UserFormDialog({ open, onOpenChange, user, onAdded }: UserFormDialogProps) {
  const editing = Boolean(user);
  const resolver = zodResolver(editing ? editUserFormSchema : addUserFormSchema) as unknown as Resolver<AddUserFormValues>;
  const form = useForm<AddUserFormValues>({ resolver, defaultValues: EMPTY_USER_FORM });
  const create = useCreateAdminUser();
  const update = useUpdateAdminUser();
  const sending = create.isPending || update.isPending;
  const { reset } = form;

  useEffect(() => {
    if (open) reset(user ? { ...userFormValues(user), password: '' } : EMPTY_USER_FORM);
  }, [open, user, reset]);

  const submit = form.handleSubmit(async (values) => {
    try {
      if (user) {
        await update.mutateAsync({ userId: user.id, data: updateUserRequest(editUserFormSchema.parse(values)) });
        toast.success(text.userUpdated);
      } else {
        await create.mutateAsync({ data: createUserRequest(addUserFormSchema.parse(values)) });
        toast.success(text.userAdded);
        reset(EMPTY_USER_FORM);
        onAdded?.();
      }
      onOpenChange(false);
    } catch {
      // Reported by the mutation; the dialog stays open for another try.
    }
  });


  return (
    <Dialog open={open} onOpenChange={(next) => !sending && onOpenChange(next)}>
      <DialogContent dir="rtl" className="sm:max-w-[600px]">
        <DialogHeader>
          <DialogTitle>{editing ? text.editUserTitle : text.addUserTitle}</DialogTitle>
          <DialogDescription>{editing ? text.editUserDescription : text.addUserDescription}</DialogDescription>
        </DialogHeader>
        <Form {...form}>
          <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-4" noValidate>
            <TextFormField control={form.control} name="fullName" label={text.fieldName} placeholder={text.fieldName} dir="auto" />
            <TextFormField control={form.control} name="email" label={text.fieldEmail} placeholder={text.emailPlaceholder} type="email" />
            {!editing && (
              <GeneratedPasswordField control={form.control} name="password" label={text.fieldPassword} setValue={form.setValue} email={() => form.getValues('email')} missingEmailText={text.emailFirst} />
            )}
            <TextFormField control={form.control} name="phone" label={text.fieldPhone} placeholder={text.phonePlaceholder} type="tel" />
            <TextFormField control={form.control} name="unit" label={text.fieldUnit} placeholder={text.unitPlaceholder} dir="auto" />
            <FormField
              control={form.control}
              name="role"
              render={({ field }) => (
                <FormItem>
                  <FormLabel>{text.fieldRole}</FormLabel>
                  <Select value={field.value} onValueChange={field.onChange}>
                    <FormControl>
                      <SelectTrigger className="w-full">
                        <SelectValue placeholder={text.rolePlaceholder} />
                      </SelectTrigger>
                    </FormControl>
                    <SelectContent>
                      {ROLE_CHOICES.map((choice) => (
                        <SelectItem key={choice.value} value={choice.value}>
                          <span className="flex flex-col items-start">
                            <span>{choice.label}</span>
                            <span className="text-xs text-muted-foreground">{choice.description}</span>
                          </span>
                        </SelectItem>
                      ))}
                    </SelectContent>
                  </Select>
                  <FormDescription>{text.roleHint}</FormDescription>
                  <FormMessage />
                </FormItem>
              )}
            />
            <DialogFooter>
              <Button type="button" variant="outline" disabled={sending} onClick={() => onOpenChange(false)}>
                {text.cancel}
              </Button>
              <Button type="submit" disabled={sending}>
                {editing ? (sending ? text.saving : text.saveChanges) : sending ? text.adding : text.addUser}
              </Button>
            </DialogFooter>
          </form>
        </Form>
      </DialogContent>
    </Dialog>
  );
}
