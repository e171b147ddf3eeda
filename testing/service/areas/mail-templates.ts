// The organisation's mail templates: every signed-in person reads them, only administrators
// write them.
import { randomUUID } from 'node:crypto';
import { templateRequestSchema, type Template } from '../../../web/app/editor/editor-endpoints.ts';
import { perService } from '../area-state.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import type { ServiceState } from '../state.ts';
import { readBody, unrestricted } from './auth.ts';

const domainOf = (email: string) => email.slice(email.lastIndexOf('@') + 1).toLowerCase();

const templatesOf = perService((_state: ServiceState) => new Map<string, Template[]>());

function organisation(context: RouteContext): { userId: string; templates: Template[] } {
  const { userId } = unrestricted(context);
  const domain = domainOf(context.state.sessions.user(userId)?.email ?? '');
  const all = templatesOf(context.state);
  if (!all.has(domain)) all.set(domain, []);
  return { userId, templates: all.get(domain)! };
}

function administered(context: RouteContext): Template[] {
  const { userId, templates } = organisation(context);
  if (context.state.sessions.user(userId)?.role !== 'admin') throw new ProblemReply('FORBIDDEN', { detail: 'Only administrators change templates.' });
  return templates;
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
      const templates = administered(context);
      const template: Template = { id: randomUUID(), ...readBody(templateRequestSchema, context.body), createdAt: new Date().toISOString() };
      templates.unshift(template);
      return json(template, 201);
    },
    'PATCH /v1/templates/{templateId}': (context) => {
      const templates = administered(context);
      const template = existing(templates, context.params.templateId);
      Object.assign(template, readBody(templateRequestSchema, context.body));
      return json(template);
    },
    'DELETE /v1/templates/{templateId}': (context) => {
      const templates = administered(context);
      templates.splice(templates.indexOf(existing(templates, context.params.templateId)), 1);
      return noContent;
    },
  },
};
