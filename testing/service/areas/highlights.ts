// Highlights on the service side. A person sees the active highlights shared with one of their
// groups and those highlights' active pages; only administrators read or change the full set.
// A page may show the pictures its writers could read when they saved it; whoever reads the page
// gets their addresses from it.
import { randomUUID } from 'node:crypto';
import {
  highlightBodySchema,
  highlightListQuerySchema,
  highlightPageCreateSchema,
  highlightPageUpdateSchema,
  highlightUpdateSchema,
  type Highlight,
  type HighlightPage,
} from '../../../web/app/contracts/highlights.ts';
import { json, noContent, ProblemReply } from '../replies.ts';
import type { RouteContext, ServiceArea } from '../routing.ts';
import { perService } from '../area-state.ts';
import { readBody, unrestricted } from './auth.ts';
import { signedMailDownload } from './mail-attachments.ts';
import { mayReadMailAttachment, picturesKept } from './mail.ts';
import { groupIdsOf, isGroupOfCaller } from './people.ts';

interface StoredHighlight extends Highlight {
  domain: string;
  pages: HighlightPage[];
}

// By page id, the files its content may show.
const bookOf = perService((): { highlights: StoredHighlight[]; pictures: Map<string, string[]> } => ({ highlights: [], pictures: new Map() }));
const domainOf = (email: string) => email.slice(email.lastIndexOf('@') + 1).toLowerCase();

function caller(context: RouteContext) {
  const user = context.state.sessions.user(unrestricted(context).userId);
  if (!user) throw new ProblemReply('UNAUTHENTICATED');
  return { id: user.id, domain: domainOf(user.email), isAdmin: user.role === 'admin' };
}

function administrator(context: RouteContext) {
  const person = caller(context);
  if (!person.isAdmin) throw new ProblemReply('FORBIDDEN', { detail: 'Only administrators manage highlights.' });
  return person;
}

function listPage<Item>(context: RouteContext, items: Item[]) {
  const { page, limit } = readBody(highlightListQuerySchema, Object.fromEntries(context.url.searchParams));
  return json({ items: items.slice((page - 1) * limit, page * limit), pageInfo: { total: items.length } });
}

const bySortOrder = <T extends { sortOrder: number }>(items: T[]) => [...items].sort((first, second) => first.sortOrder - second.sortOrder);
const publicHighlight = ({ domain: _domain, pages: _pages, ...highlight }: StoredHighlight): Highlight => highlight;

function visibleTo(context: RouteContext): StoredHighlight[] {
  const person = caller(context);
  const groups = new Set(groupIdsOf(context.state, person.id));
  return bookOf(context.state).highlights.filter(
    (highlight) => highlight.domain === person.domain && highlight.isActive && highlight.groupIds.some((id) => groups.has(id)),
  );
}

function visibleHighlight(context: RouteContext): StoredHighlight {
  const highlight = visibleTo(context).find((candidate) => candidate.id === context.params.id);
  if (!highlight) throw new ProblemReply('NOT_FOUND');
  return highlight;
}

function managedHighlight(context: RouteContext): StoredHighlight {
  const { domain } = administrator(context);
  const highlight = bookOf(context.state).highlights.find((candidate) => candidate.id === context.params.id && candidate.domain === domain);
  if (!highlight) throw new ProblemReply('NOT_FOUND');
  return highlight;
}

function pageIn(highlight: StoredHighlight, pageId: string | undefined, activeOnly = false): HighlightPage {
  const page = highlight.pages.find((candidate) => candidate.id === pageId && (!activeOnly || candidate.isActive));
  if (!page) throw new ProblemReply('NOT_FOUND');
  return page;
}

// What a page's content may show once its writer saved it: the pictures it showed before, and
// those the writer may read.
function keepPictures(context: RouteContext, writerId: string, page: HighlightPage): void {
  const { pictures } = bookOf(context.state);
  pictures.set(page.id, picturesKept(context.state, page.content, writerId, pictures.get(page.id)));
}

function pictureAddress(context: RouteContext, allowed: boolean) {
  if (!allowed) throw new ProblemReply('NOT_FOUND');
  return json({ url: signedMailDownload(context.state, context.origin, context.params.fileId ?? '').url });
}

// Groups named must be the organisation's own.
function checkedGroups(context: RouteContext, groupIds: string[]): string[] {
  const unknown = groupIds.filter((id) => !isGroupOfCaller(context, id));
  if (unknown.length > 0) throw new ProblemReply('VALIDATION_FAILED', { errors: [{ pointer: '/groupIds', detail: 'unknown group' }] });
  return [...new Set(groupIds)];
}

export const highlightsArea: ServiceArea = {
  name: 'highlights',
  routes: {
    'GET /v1/highlights': (context) => listPage(context, bySortOrder(visibleTo(context)).map(publicHighlight)),
    'GET /v1/highlights/{id}/pages': (context) => listPage(context, bySortOrder(visibleHighlight(context).pages.filter((page) => page.isActive))),
    'GET /v1/highlights/{id}/pages/{pageId}': (context) => json(pageIn(visibleHighlight(context), context.params.pageId, true)),
    'GET /v1/highlights/{id}/pages/{pageId}/pictures/{fileId}/url': (context) => {
      const page = pageIn(visibleHighlight(context), context.params.pageId, true);
      return pictureAddress(context, bookOf(context.state).pictures.get(page.id)?.includes(context.params.fileId ?? '') === true);
    },
    'GET /v1/admin/highlights/{id}/pictures/{fileId}/url': (context) => {
      const highlight = managedHighlight(context);
      const fileId = context.params.fileId ?? '';
      const { pictures } = bookOf(context.state);
      const shown = highlight.pages.some((page) => pictures.get(page.id)?.includes(fileId));
      return pictureAddress(context, shown || mayReadMailAttachment(context.state, fileId, caller(context).id));
    },

    'GET /v1/admin/highlights': (context) => {
      const { domain } = administrator(context);
      return listPage(context, bySortOrder(bookOf(context.state).highlights.filter((highlight) => highlight.domain === domain)).map(publicHighlight));
    },
    'POST /v1/admin/highlights': (context) => {
      const { domain } = administrator(context);
      const body = readBody(highlightBodySchema, context.body);
      const highlight: StoredHighlight = { id: randomUUID(), domain, pages: [], ...body, groupIds: checkedGroups(context, body.groupIds) };
      bookOf(context.state).highlights.push(highlight);
      return json(publicHighlight(highlight), 201);
    },
    'PATCH /v1/admin/highlights/{id}': (context) => {
      const highlight = managedHighlight(context);
      const body = readBody(highlightUpdateSchema, context.body);
      if ('name' in body) Object.assign(highlight, body, { groupIds: checkedGroups(context, body.groupIds) });
      else highlight.sortOrder = body.sortOrder;
      return json(publicHighlight(highlight));
    },
    'DELETE /v1/admin/highlights/{id}': (context) => {
      const highlight = managedHighlight(context);
      const book = bookOf(context.state);
      book.highlights.splice(book.highlights.indexOf(highlight), 1);
      for (const page of highlight.pages) book.pictures.delete(page.id);
      return noContent;
    },
    'GET /v1/admin/highlights/{id}/pages': (context) => listPage(context, bySortOrder(managedHighlight(context).pages)),
    'POST /v1/admin/highlights/{id}/pages': (context) => {
      const highlight = managedHighlight(context);
      const body = readBody(highlightPageCreateSchema, context.body);
      const page: HighlightPage = { id: randomUUID(), ...body, updatedAt: new Date().toISOString() };
      highlight.pages.push(page);
      keepPictures(context, caller(context).id, page);
      return json(page, 201);
    },
    'GET /v1/admin/highlights/{id}/pages/{pageId}': (context) => json(pageIn(managedHighlight(context), context.params.pageId)),
    'PATCH /v1/admin/highlights/{id}/pages/{pageId}': (context) => {
      const page = pageIn(managedHighlight(context), context.params.pageId);
      const body = readBody(highlightPageUpdateSchema, context.body);
      Object.assign(page, body, { updatedAt: new Date().toISOString() });
      if ('content' in body) keepPictures(context, caller(context).id, page);
      return json(page);
    },
    'DELETE /v1/admin/highlights/{id}/pages/{pageId}': (context) => {
      const highlight = managedHighlight(context);
      const page = pageIn(highlight, context.params.pageId);
      highlight.pages.splice(highlight.pages.indexOf(page), 1);
      bookOf(context.state).pictures.delete(page.id);
      return noContent;
    },
  },
};
