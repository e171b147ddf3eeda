import { AxiosError, AxiosHeaders, CanceledError, type InternalAxiosRequestConfig } from 'axios';
import { focusManager, QueryObserver } from '@tanstack/react-query';
import { describe, expect, it, vi } from 'vitest';
import { z } from 'zod';
import { defineEndpoint } from '../api/endpoints';
import { ERROR_CODE_MESSAGES, NETWORK_ERROR_MESSAGE } from '../contracts/messages';
import { createQueryClient, QUERY_FRESH_MS, QUERY_UNOBSERVED_KEEP_MS, refetchesOnFocus, type OperationMeta } from './query-client';

const request = { headers: new AxiosHeaders() } as InternalAxiosRequestConfig;
function answered(status: number, code?: string) {
  const data = code ? { type: 'about:blank', title: code, status, code } : '';
  return new AxiosError('failed', 'ERR_BAD_RESPONSE', request, {}, { status, statusText: '', headers: {}, config: request, data });
}
const offline = () => new AxiosError('Network Error', 'ERR_NETWORK', request);

function setUp() {
  const toasts: string[] = [];
  const client = createQueryClient((text) => toasts.push(text));
  return { client, toasts };
}

async function failMutation(error: unknown, options: { meta?: OperationMeta; onError?: () => void } = {}) {
  const { client, toasts } = setUp();
  const mutation = client.getMutationCache().build(client, {
    mutationFn: () => Promise.reject(error),
    ...options,
  });
  await mutation.execute(undefined).catch(() => undefined);
  return toasts;
}

async function failQuery(error: unknown, meta?: OperationMeta) {
  const { client, toasts } = setUp();
  await client
    .fetchQuery({ queryKey: ['drive', 'files'], queryFn: () => Promise.reject(error), ...(meta ? { meta } : {}) })
    .catch(() => undefined);
  return toasts;
}

describe('the global error toast', () => {
  it.each([
    ['a mutation without onError failing 503', () => failMutation(answered(503, 'SERVICE_UNAVAILABLE')), [ERROR_CODE_MESSAGES.SERVICE_UNAVAILABLE]],
    ['a mutation without onError failing 400', () => failMutation(answered(400, 'VALIDATION_FAILED')), []],
    ['a mutation with its own onError failing 503', () => failMutation(answered(503), { onError: vi.fn() }), []],
    ['a mutation with onError that asks for the toast', () => failMutation(offline(), { onError: vi.fn(), meta: { errorToast: true } }), [NETWORK_ERROR_MESSAGE]],
    ['a mutation that declines the toast', () => failMutation(answered(503), { meta: { errorToast: false } }), []],
    ['a cancelled mutation', () => failMutation(new CanceledError(undefined, undefined, request)), []],
    ['a query failing 503 without meta', () => failQuery(answered(503)), []],
    ['a query asking for the toast failing 503', () => failQuery(answered(503, 'SERVICE_UNAVAILABLE'), { errorToast: true }), [ERROR_CODE_MESSAGES.SERVICE_UNAVAILABLE]],
    ['a query asking for the toast failing offline', () => failQuery(offline(), { errorToast: true, errorToastMessage: 'فهرست فایل‌ها بارگیری نشد' }), ['فهرست فایل‌ها بارگیری نشد']],
    ['a query asking for the toast failing 404', () => failQuery(answered(404, 'NOT_FOUND'), { errorToast: true }), []],
  ])('%s', async (_name, run, expected) => {
    expect(await run()).toEqual(expected);
  });

  it('shows nothing for a query that is cancelled', async () => {
    const { client, toasts } = setUp();
    const pending = client
      .fetchQuery({ queryKey: ['mail'], queryFn: () => new Promise(() => undefined), meta: { errorToast: true } })
      .catch(() => undefined);
    await client.cancelQueries({ queryKey: ['mail'] });
    await pending;
    expect(toasts).toEqual([]);
  });
});

describe('refetching on focus', () => {
  const chatMessages = defineEndpoint({ operation: 'listMessages', method: 'GET', path: '/v1/chat/conversations/{conversationId}/messages', answer: z.unknown() });
  const inbox = defineEndpoint({ operation: 'listInbox', method: 'GET', path: '/v1/mail/messages', query: z.object({ page: z.number() }), answer: z.unknown() });

  it('refetches stale queries when the window regains focus, except the chat as its families write their keys', async () => {
    const { client } = setUp();
    client.mount();
    const fetches: string[] = [];
    const observe = (queryKey: readonly unknown[]) => {
      const observer = new QueryObserver(client, {
        queryKey,
        queryFn: async () => void fetches.push(String(queryKey[0])),
        staleTime: 0,
      });
      return observer.subscribe(() => undefined);
    };
    const keys = [chatMessages.queryKey('c-1'), ['chat', 'conversations'], inbox.queryKey({ page: 1 }), ['notifications', 'u1']];
    const stops = keys.map(observe);
    await vi.waitFor(() => expect(fetches).toHaveLength(4));
    fetches.length = 0;
    focusManager.setFocused(false);
    focusManager.setFocused(true);
    await vi.waitFor(() => expect(fetches.sort()).toEqual(['/v1/mail/messages', 'notifications']));
    stops.forEach((stop) => stop());
    client.unmount();
    focusManager.setFocused(undefined);
    expect(chatMessages.queryKey('c-1')).toEqual(['/v1/chat/conversations/c-1/messages']);
  });
});

describe('query defaults', () => {
  it('keeps data fresh for 30 s and unobserved for 5 min, never retries, and refetches on focus except chat', () => {
    const { client } = setUp();
    const defaults = client.getDefaultOptions();
    expect(defaults.queries).toMatchObject({ staleTime: QUERY_FRESH_MS, gcTime: QUERY_UNOBSERVED_KEEP_MS, retry: false });
    expect(defaults.mutations).toMatchObject({ retry: false });
    expect([30_000, 300_000]).toEqual([QUERY_FRESH_MS, QUERY_UNOBSERVED_KEEP_MS]);
    expect(refetchesOnFocus(['chat', 'conversations'])).toBe(false);
    expect(refetchesOnFocus(['mail', 'inbox'])).toBe(true);
    expect(refetchesOnFocus(['notifications', 'u1'])).toBe(true);
    expect(refetchesOnFocus(['/v1/me'])).toBe(true);
    expect(refetchesOnFocus(['/v1/chat/conversations'])).toBe(false);
    expect(refetchesOnFocus(['/v1/chatbots'])).toBe(true);
  });
});
