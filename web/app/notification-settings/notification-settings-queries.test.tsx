import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { NotificationPreferences } from '../contracts/notification-settings';
import { notificationQueryKeys } from '../notifications/notification-queries';
import { dropPersonQueries } from '../session/person-queries';
import { replaceNotificationPreferences } from './notification-settings-endpoints';
import { useReplaceNotificationPreferences } from './notification-settings-queries';

vi.mock('./notification-settings-endpoints', () => ({ replaceNotificationPreferences: { request: vi.fn() } }));
vi.mock('../api/report-change-failure', () => ({ reportChangeFailure: vi.fn() }));

const scope = { personId: 'person-1', organizationId: 'acme.example' };
const OFF: NotificationPreferences = { overrides: [{ eventKind: 'mail.reply.received', channelId: 'email', enabled: false }] };

let client: QueryClient;
const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;

function answerLater() {
  let resolve!: (value: NotificationPreferences) => void;
  const promise = new Promise<NotificationPreferences>((done) => (resolve = done));
  vi.mocked(replaceNotificationPreferences.request).mockReturnValue(Object.assign(promise, { cancel: () => undefined }));
  return resolve;
}

beforeEach(() => {
  vi.clearAllMocks();
  client = new QueryClient();
});

describe('replacing the preferences', () => {
  it('writes the answer into the scope it was asked for', async () => {
    const resolve = answerLater();
    const { result } = renderHook(() => useReplaceNotificationPreferences(scope), { wrapper });
    act(() => result.current.mutate(OFF));
    resolve(OFF);
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(client.getQueryData(notificationQueryKeys.preferences(scope))).toEqual(OFF);
  });

  it('drops an answer that arrives after the person signed out', async () => {
    const resolve = answerLater();
    const { result } = renderHook(() => useReplaceNotificationPreferences(scope), { wrapper });
    act(() => result.current.mutate(OFF));
    await waitFor(() => expect(replaceNotificationPreferences.request).toHaveBeenCalled());
    dropPersonQueries(client, scope.personId);
    resolve(OFF);
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(client.getQueryData(notificationQueryKeys.preferences(scope))).toBeUndefined();
  });
});
