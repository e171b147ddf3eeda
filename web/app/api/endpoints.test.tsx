import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { renderHook, waitFor } from '@testing-library/react';
import axios, { AxiosHeaders, type AxiosAdapter } from 'axios';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it } from 'vitest';
import { z } from 'zod';
import { uuidSchema } from '../contracts/identifiers';
import { cursorQuerySchema } from '../contracts/pagination';
import { configureApiClient } from './configure';
import { defineEndpoint } from './endpoints';
import { chatInstance, coreInstance, notificationInstance } from './instances';
import { UnreadableAnswerError } from './unreadable-answer';

interface Seen {
  base: string | undefined;
  method: string;
  url: string;
  params: unknown;
  body: unknown;
  contentType: string | undefined;
}
let seen: Seen[];
let answer: unknown;

const adapter: AxiosAdapter = async (config) => {
  seen.push({
    base: config.baseURL,
    method: (config.method ?? '').toUpperCase(),
    url: config.url ?? '',
    params: config.params,
    body: typeof config.data === 'string' ? JSON.parse(config.data) : config.data,
    contentType: AxiosHeaders.from(config.headers).get('Content-Type')?.toString(),
  });
  return { status: 200, statusText: 'OK', headers: {}, config, data: answer };
};

const member = z.object({ id: uuidSchema, name: z.string() });
const listMembers = defineEndpoint({
  operation: 'listGroupMembers',
  method: 'GET',
  path: '/v1/groups/{groupId}/members',
  query: cursorQuerySchema,
  answer: z.object({ items: z.array(member) }),
});
const updateMember = defineEndpoint({
  operation: 'updateGroupMember',
  method: 'PATCH',
  path: '/v1/groups/{groupId}/members/{userId}',
  body: z.object({ role: z.string() }),
  answer: member,
});
const chatHistory = defineEndpoint({
  operation: 'listChatMessages',
  method: 'GET',
  path: '/v1/chat/conversations/{conversationId}/messages',
  answer: z.array(z.string()),
});
const upload = defineEndpoint({
  operation: 'uploadFile',
  method: 'POST',
  path: '/v1/drive/files',
  body: z.object({ file: z.instanceof(Blob), size: z.number(), shared: z.boolean(), note: z.string().optional() }),
  bodyEncoding: 'form',
});

const ID = '0190f5a4-7b2c-7d3e-8f40-123456789abc';

beforeEach(() => {
  seen = [];
  answer = undefined;
  axios.defaults.adapter = adapter;
  for (const instance of [coreInstance, chatInstance, notificationInstance]) instance.defaults.adapter = adapter;
  configureApiClient({
    baseURL: 'https://api.acme.example',
    chatBaseURL: 'https://chat.acme.example',
    notificationBaseURL: 'https://notify.acme.example',
    readSession: () => null,
    saveTokens: () => undefined,
    isSessionExpiring: () => false,
    onSessionExpired: () => undefined,
    onPasswordChangeRequired: () => undefined,
  });
});

function wrapper(client: QueryClient) {
  return ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

describe('endpoint families', () => {
  it('encodes path parameters, so an identifier cannot change which path is asked for', async () => {
    answer = { items: [] };
    await listMembers.request('../admin?x=1#y', { limit: 20 });
    expect(seen[0]).toMatchObject({ url: '/v1/groups/..%2Fadmin%3Fx%3D1%23y/members', params: { limit: 20 } });
  });

  it('sends a JSON body to the instance its path belongs to and reads the answer with its schema', async () => {
    answer = { id: ID, name: 'Sara', extra: 'dropped' };
    expect(await updateMember.request('g1', 'u1', { role: 'owner' })).toEqual({ id: ID, name: 'Sara' });
    expect(seen[0]).toMatchObject({
      base: 'https://api.acme.example',
      method: 'PATCH',
      url: '/v1/groups/g1/members/u1',
      body: { role: 'owner' },
      contentType: 'application/json',
    });
    answer = ['hello'];
    await chatHistory.request('c1');
    expect(seen[1]?.base).toBe('https://chat.acme.example');
  });

  it('rejects an answer that does not match its schema', async () => {
    answer = { id: 'not-a-uuid', name: 'x' };
    await expect(updateMember.request('g1', 'u1', { role: 'owner' })).rejects.toThrow(UnreadableAnswerError);
  });

  it('builds form bodies field by field, leaving absent fields out', async () => {
    const file = new Blob(['bytes']);
    await upload.request({ file, size: 5, shared: false });
    const form = seen[0]?.body as FormData;
    expect([...form.keys()]).toEqual(['file', 'size', 'shared']);
    expect([form.get('size'), form.get('shared')]).toEqual(['5', 'false']);
  });

  it('keys a query by its filled path first, then its query, and waits for a missing path parameter', async () => {
    expect(listMembers.queryKey('g 1', { limit: 5 })).toEqual(['/v1/groups/g%201/members', { limit: 5 }]);
    expect(listMembers.queryKey('g1')).toEqual(['/v1/groups/g1/members']);
    expect(listMembers.queryOptions(undefined).enabled).toBe(false);
    expect(listMembers.queryOptions('g1', undefined, { queryKey: ['custom'] }).queryKey).toEqual(['custom']);

    answer = { items: [{ id: ID, name: 'Sara' }] };
    const client = new QueryClient();
    const { result } = renderHook(() => listMembers.useQuery('g1', { limit: 5 }), { wrapper: wrapper(client) });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(result.current.data).toEqual({ items: [{ id: ID, name: 'Sara' }] });
    expect(result.current.queryKey).toEqual(['/v1/groups/g1/members', { limit: 5 }]);
  });

  it('keys a mutation by its operation name and takes its path parameters by name', async () => {
    expect(updateMember.mutationOptions().mutationKey).toEqual(['updateGroupMember']);
    expect(updateMember.mutationOptions({ mutationKey: ['mine'] }).mutationKey).toEqual(['mine']);
    answer = { id: ID, name: 'Sara' };
    const client = new QueryClient();
    const { result } = renderHook(() => updateMember.useMutation(), { wrapper: wrapper(client) });
    await result.current.mutateAsync({ groupId: 'g1', userId: 'u/2', data: { role: 'member' } });
    expect(seen[0]).toMatchObject({ url: '/v1/groups/g1/members/u%2F2', body: { role: 'member' } });
    expect(client.getMutationCache().getAll()[0]?.options.mutationKey).toEqual(['updateGroupMember']);
  });
});
