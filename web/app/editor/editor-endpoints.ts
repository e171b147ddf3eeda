// The editor kit's service requests: the mail templates of its template picker, which the
// templates page also uses.
import type { QueryClient } from '@tanstack/react-query';
import { z } from 'zod';
import { defineEndpoint } from '../api/endpoints';

export const templateSchema = z.object({
  id: z.string(),
  title: z.string(),
  category: z.string().nullable(),
  description: z.string().nullable(),
  content: z.string(),
  createdAt: z.string(),
});

export const templateRequestSchema = z.object({
  title: z.string().trim().min(1),
  category: z.string().nullable(),
  description: z.string().nullable(),
  content: z.string(),
});
export type TemplateRequest = z.output<typeof templateRequestSchema>;
export const templateListQuerySchema = z.record(z.string(), z.union([z.string(), z.number()]));
export const templatePageSchema = z.looseObject({ items: z.array(templateSchema) });

export const listTemplates = defineEndpoint({
  operation: 'listTemplates',
  method: 'GET',
  path: '/v1/templates',
  query: templateListQuerySchema,
  answer: templatePageSchema,
});

export const createTemplate = defineEndpoint({
  operation: 'createTemplate',
  method: 'POST',
  path: '/v1/templates',
  body: templateRequestSchema,
  answer: templateSchema,
});

export const updateTemplate = defineEndpoint({
  operation: 'updateTemplate',
  method: 'PATCH',
  path: '/v1/templates/{templateId}',
  body: templateRequestSchema,
  answer: templateSchema,
});

export const deleteTemplate = defineEndpoint({ operation: 'deleteTemplate', method: 'DELETE', path: '/v1/templates/{templateId}' });

// What every template change adds to its mutation: no automatic error toast (the page reports
// it), and every template list read again afterwards.
export function templateChangeOptions(client: QueryClient) {
  return {
    meta: { errorToast: false },
    onSuccess: () => client.invalidateQueries({ queryKey: [listTemplates.path()] }),
  };
}

export type Template = z.output<typeof templateSchema>;
