// The outside task service: a switch and its key. Fields the person has changed stay as typed
// when the record is read again; the collection id is not edited here and goes back as loaded.
import { zodResolver } from '@hookform/resolvers/zod';
import { IconArrowLeft, IconListCheck, IconMessages } from '@tabler/icons-react';
import { useQueryClient } from '@tanstack/react-query';
import { useForm } from 'react-hook-form';
import { z } from 'zod';
import { apiErrorCode, isRetryableApiError } from '../api/api-errors';
import { ERROR_CODE_MESSAGES } from '../contracts/messages';
import { Button } from '../kit/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '../kit/card';
import { Form, FormControl, FormField, FormItem, FormLabel } from '../kit/form';
import { PageLoader } from '../kit/page-loader';
import { Switch } from '../kit/switch';
import { toast } from '../kit/toast/toaster';
import { profileMessages as text } from './messages';
import { TextFormField } from '../auth-pages/form-parts';
import { readIntegrations, setIntegrations } from './profile-endpoints';

const integrationFormSchema = z.object({ quendorEnabled: z.boolean(), quendorApiKey: z.string() });
type IntegrationFormValues = z.infer<typeof integrationFormSchema>;

export function IntegrationTab() {
  const client = useQueryClient();
  const settings = readIntegrations.useQuery({ meta: { errorToast: true, errorToastMessage: text.integrationsLoadFailed } });
  const save = setIntegrations.useMutation({
    meta: { errorToast: true },
    onSuccess: (answer) => client.setQueryData(readIntegrations.queryKey(), answer),
  });
  const form = useForm<IntegrationFormValues>({
    resolver: zodResolver(integrationFormSchema),
    defaultValues: { quendorEnabled: false, quendorApiKey: '' },
    ...(settings.data
      ? { values: { quendorEnabled: settings.data.quendorEnabled, quendorApiKey: settings.data.quendorApiKey ?? '' } }
      : {}),
    resetOptions: { keepDirtyValues: true },
  });

  if (settings.isPending) return <PageLoader />;

  const submit = form.handleSubmit(async (values) => {
    try {
      await save.mutateAsync({
        data: {
          quendorEnabled: values.quendorEnabled,
          quendorApiKey: values.quendorApiKey.trim() || null,
          quendorCollectionId: settings.data?.quendorCollectionId || null,
        },
      });
      toast.success(text.integrationsSaved);
    } catch (error) {
      if (isRetryableApiError(error)) return;
      const code = apiErrorCode(error);
      toast.error(code ? ERROR_CODE_MESSAGES[code] : text.integrationsSaveFailed);
    }
  });

  const enabled = form.watch('quendorEnabled');
  return (
    <Form {...form}>
      <form onSubmit={(event) => void submit(event)} className="flex max-w-2xl flex-col gap-4 p-4 md:p-6" noValidate>
        <div>
          <h2 className="font-semibold">{text.integrationsHeading}</h2>
          <p className="text-sm text-muted-foreground">{text.integrationsLine}</p>
        </div>
        <Card>
          <CardHeader className="flex flex-row items-start justify-between gap-4">
            <div className="flex flex-col gap-1.5">
              <CardTitle>{text.quendorName}</CardTitle>
              <CardDescription>{text.quendorDescription}</CardDescription>
            </div>
            <FormField
              control={form.control}
              name="quendorEnabled"
              render={({ field }) => (
                <FormItem>
                  <FormLabel className="sr-only">{text.quendorEnable}</FormLabel>
                  <FormControl>
                    <Switch checked={field.value} onCheckedChange={field.onChange} disabled={save.isPending} />
                  </FormControl>
                </FormItem>
              )}
            />
          </CardHeader>
          <CardContent className="flex flex-col gap-4">
            <div className="rounded-lg bg-primary/5 p-3 text-sm">
              <p className="font-medium">{text.tasksHeading}</p>
              <p className="text-muted-foreground">{text.tasksLine}</p>
              <div className="mt-3 flex items-center justify-center gap-3 text-xs" aria-hidden>
                <span className="flex items-center gap-1">
                  <IconMessages className="size-4" />
                  {text.tasksFrom}
                </span>
                <IconArrowLeft className="size-4" />
                <span className="flex items-center gap-1">
                  <IconListCheck className="size-4" />
                  {text.tasksTo}
                </span>
              </div>
            </div>
            {enabled && (
              <TextFormField
                control={form.control}
                name="quendorApiKey"
                label={text.apiKeyLabel}
                placeholder={text.apiKeyPlaceholder}
                description={text.apiKeyDescription}
                type="password"
                autoComplete="off"
                dir="ltr"
                disabled={!enabled || save.isPending}
              />
            )}
          </CardContent>
        </Card>
        <div>
          <Button type="submit" disabled={save.isPending}>
            {save.isPending ? text.saving : text.save}
          </Button>
        </div>
      </form>
    </Form>
  );
}
