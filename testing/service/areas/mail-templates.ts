// The organisation's mail templates: every signed-in person reads them, only administrators
// write them. A template keeps, at each save, the pictures it showed before and those its writer
// may read; everyone of the organisation may read those.
import { randomUUID } from 'node:crypto';
import { templateRequestSchema, type Template } from '../../../web/app/editor/editor-endpoints.ts';
import { perService } from '../area-state.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import type { ServiceState } from '../state.ts';
import { readBody, unrestricted } from './auth.ts';
import { picturesKept } from './mail.ts';
import { domainOf } from './people.ts';

const templatesOf = perService((_state: ServiceState) => new Map<string, Template[]>());
// By template, the files it may show.
const picturesOf = perService((_state: ServiceState) => new Map<string, string[]>());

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

// Whether a template of the person's organisation shows the file.
export function organisationTemplateShows(state: ServiceState, userId: string, fileId: string): boolean {
  const pictures = picturesOf(state);
  return templatesOfDomain(state, userId).some((template) => pictures.get(template.id)?.includes(fileId));
}

function keepPictures(context: RouteContext, writerId: string, template: Template): void {
  const pictures = picturesOf(context.state);
  pictures.set(template.id, picturesKept(context.state, template.content, writerId, pictures.get(template.id)));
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
      keepPictures(context, userId, template);
      return json(template, 201);
    },
    'PATCH /v1/templates/{templateId}': (context) => {
      const { userId, templates } = administered(context);
      const template = existing(templates, context.params.templateId);
      Object.assign(template, readBody(templateRequestSchema, context.body));
      keepPictures(context, userId, template);
      return json(template);
    },
    'DELETE /v1/templates/{templateId}': (context) => {
      const { templates } = administered(context);
      const template = existing(templates, context.params.templateId);
      templates.splice(templates.indexOf(template), 1);
      picturesOf(context.state).delete(template.id);
      return noContent;
    },
  },
};
