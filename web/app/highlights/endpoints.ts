// The highlights' service requests (core API). Lists are cached under their path alone.
import { defineEndpoint } from '../api/endpoints';
import {
  highlightBodySchema,
  highlightListQuerySchema,
  highlightListSchema,
  highlightPageCreateSchema,
  highlightPageListSchema,
  highlightPageSchema,
  highlightPageUpdateSchema,
  highlightSchema,
  highlightUpdateSchema,
} from '../contracts/highlights';
import { attachmentAddressSchema } from '../mail/mail-contracts';

export const listHighlights = defineEndpoint({
  operation: 'listHighlights',
  method: 'GET',
  path: '/v1/highlights',
  query: highlightListQuerySchema,
  answer: highlightListSchema,
  keyIncludesQuery: false,
});

export const listHighlightPages = defineEndpoint({
  operation: 'listHighlightPages',
  method: 'GET',
  path: '/v1/highlights/{id}/pages',
  query: highlightListQuerySchema,
  answer: highlightPageListSchema,
  keyIncludesQuery: false,
});

export const readHighlightPage = defineEndpoint({
  operation: 'getHighlightPage',
  method: 'GET',
  path: '/v1/highlights/{id}/pages/{pageId}',
  answer: highlightPageSchema,
});

// The address of a picture that the page shows, for a reader of that page.
export const readHighlightPictureAddress = defineEndpoint({
  operation: 'getHighlightPictureUrl',
  method: 'GET',
  path: '/v1/highlights/{id}/pages/{pageId}/pictures/{fileId}/url',
  answer: attachmentAddressSchema,
});

// For the highlight's administrators: the pictures of its pages, and their own.
export const readAdminHighlightPictureAddress = defineEndpoint({
  operation: 'getAdminHighlightPictureUrl',
  method: 'GET',
  path: '/v1/admin/highlights/{id}/pictures/{fileId}/url',
  answer: attachmentAddressSchema,
});

export const listAdminHighlights = defineEndpoint({
  operation: 'listAdminHighlights',
  method: 'GET',
  path: '/v1/admin/highlights',
  query: highlightListQuerySchema,
  answer: highlightListSchema,
  keyIncludesQuery: false,
});

export const createHighlight = defineEndpoint({
  operation: 'createHighlight',
  method: 'POST',
  path: '/v1/admin/highlights',
  body: highlightBodySchema,
  answer: highlightSchema,
});

export const updateHighlight = defineEndpoint({
  operation: 'updateHighlight',
  method: 'PATCH',
  path: '/v1/admin/highlights/{id}',
  body: highlightUpdateSchema,
  answer: highlightSchema,
});

export const deleteHighlight = defineEndpoint({
  operation: 'deleteHighlight',
  method: 'DELETE',
  path: '/v1/admin/highlights/{id}',
});

export const listAdminHighlightPages = defineEndpoint({
  operation: 'listAdminHighlightPages',
  method: 'GET',
  path: '/v1/admin/highlights/{id}/pages',
  query: highlightListQuerySchema,
  answer: highlightPageListSchema,
  keyIncludesQuery: false,
});

export const createHighlightPage = defineEndpoint({
  operation: 'createHighlightPage',
  method: 'POST',
  path: '/v1/admin/highlights/{id}/pages',
  body: highlightPageCreateSchema,
  answer: highlightPageSchema,
});

export const readAdminHighlightPage = defineEndpoint({
  operation: 'getAdminHighlightPage',
  method: 'GET',
  path: '/v1/admin/highlights/{id}/pages/{pageId}',
  answer: highlightPageSchema,
});

export const updateHighlightPage = defineEndpoint({
  operation: 'updateHighlightPage',
  method: 'PATCH',
  path: '/v1/admin/highlights/{id}/pages/{pageId}',
  body: highlightPageUpdateSchema,
  answer: highlightPageSchema,
});

export const deleteHighlightPage = defineEndpoint({
  operation: 'deleteHighlightPage',
  method: 'DELETE',
  path: '/v1/admin/highlights/{id}/pages/{pageId}',
});
