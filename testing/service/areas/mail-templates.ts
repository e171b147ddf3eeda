// The organisation's mail templates: every signed-in person reads them, only administrators
// write them. Who wrote a template last is kept, since its pictures are shown as far as that
// person may read them.
import { randomUUID } from 'node:crypto';
import { templateRequestSchema, type Template } from '../../../web/app/editor/editor-endpoints.ts';
import { perService } from '../area-state.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import type { ServiceState } from '../state.ts';
import { readBody, unrestricted } from './auth.ts';
import { domainOf } from './people.ts';

const templatesOf = perService((_state: ServiceState) => new Map<string, Template[]>());
const writersOf = perService((_state: ServiceState) => new Map<string, string>());

function templatesOfDomain(state: ServiceState, userId: string): Template[] {
  const domain = domainOf(state.sessions.user(userId)?.email ?? '');
  const all = templatesOf(state);
  if (!all.has(domain)) all.set(domain, []);
  return all.get(domain)!;
}

function organisation(context: RouteContext): { userId: string; templates: Template[] } {
  const { userId } = unrestricted(context);
  return { userId, templates: templatesOfDomain(context.state, userId) };
}

function administered(context: RouteContext): { userId: string; templates: Template[] } {
  const { userId, templates } = organisation(context);
  if (context.state.sessions.user(userId)?.role !== 'admin') throw new ProblemReply('FORBIDDEN', { detail: 'Only administrators change templates.' });
  return { userId, templates };
}

// The templates of the person's organisation with their last writer.
export function organisationTemplates(state: ServiceState, userId: string): { content: string; writerId: string }[] {
  const writers = writersOf(state);
  return templatesOfDomain(state, userId).flatMap((template) => {
    const writerId = writers.get(template.id);
    return writerId === undefined ? [] : [{ content: template.content, writerId }];
  });
}

function existing(templates: Template[], id: string | undefined): Template {
  const template = templates.find((candidate) => candidate.id === id);
  if (!template) throw new ProblemReply('NOT_FOUND');
  return template;
}

export const mailTemplatesArea: ServiceArea = {
  name: 'mail-templates',
  routes: {
    'GET /v1/templates': (context) => {
      const { templates } = organisation(context);
      const limit = Math.min(Math.max(Number(context.url.searchParams.get('limit') ?? 100) || 100, 1), 100);
      return json({ items: templates.slice(0, limit), pageInfo: { nextCursor: null, hasMore: templates.length > limit } });
    },
    'POST /v1/templates': (context) => {
      const { userId, templates } = administered(context);
      const template: Template = { id: randomUUID(), ...readBody(templateRequestSchema, context.body), createdAt: new Date().toISOString() };
      templates.unshift(template);
      writersOf(context.state).set(template.id, userId);
      return json(template, 201);
    },
    'PATCH /v1/templates/{templateId}': (context) => {
      const { userId, templates } = administered(context);
      const template = existing(templates, context.params.templateId);
      Object.assign(template, readBody(templateRequestSchema, context.body));
      writersOf(context.state).set(template.id, userId);
      return json(template);
    },
    'DELETE /v1/templates/{templateId}': (context) => {
      const { templates } = administered(context);
      const template = existing(templates, context.params.templateId);
      templates.splice(templates.indexOf(template), 1);
      writersOf(context.state).delete(template.id);
      return noContent;
    },
  },
};
