// @vitest-environment node
import { QueryClient } from '@tanstack/react-query';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { notificationQueryKeys } from '../notifications/notification-queries';
import { dropPersonQueries } from '../session/person-queries';
import { markAlertRead, markAllAlertsRead } from './alert-endpoints';
import { markAllAlertsReadNow, markOneAlertRead } from './alert-queries';
import type { Alert, AlertPage } from './alerts';

vi.mock('./alert-endpoints', () => ({
  ALERT_LIST_LIMIT: 50,
  getAlertList: { request: vi.fn() },
  markAlertRead: { request: vi.fn() },
  markAllAlertsRead: { request: vi.fn() },
}));

const scope = { personId: 'person-1', organizationId: 'acme.example' };
const READ_AT = '2026-08-01T10:00:00.000Z';
const alert = (id: string, readAt: string | null): Alert => ({
  id,
  kind: 'mail.reply.received',
  target: { type: 'alert-list' },
  title: id,
  senderName: null,
  excerpt: null,
  readAt,
  createdAt: '2026-08-01T09:00:00.000Z',
});

let client: QueryClient;
const page = () => client.getQueryData<AlertPage>(notificationQueryKeys.alertList(scope));
const unread = () => client.getQueryData<number>(notificationQueryKeys.alertSummary(scope));
const readStates = () => page()?.alerts.map((item) => item.readAt !== null);

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise: Object.assign(promise, { cancel: () => undefined }), resolve, reject };
}

beforeEach(() => {
  vi.clearAllMocks();
  client = new QueryClient();
  client.setQueryData(notificationQueryKeys.alertList(scope), { alerts: [alert('a', null), alert('b', READ_AT), alert('c', null)], nextCursor: null });
  client.setQueryData(notificationQueryKeys.alertSummary(scope), 2);
});

describe('marking one alert read', () => {
  it('shows it read at once, lowers the count and takes the service time', async () => {
    const answer = deferred<{ id: string; readAt: string }>();
    vi.mocked(markAlertRead.request).mockReturnValue(answer.promise);
    const done = markOneAlertRead(client, scope, 'a');
    await vi.waitFor(() => expect(readStates()).toEqual([true, true, false]));
    expect(unread()).toBe(1);
    answer.resolve({ id: 'a', readAt: READ_AT });
    await done;
    expect(page()?.alerts[0]?.readAt).toBe(READ_AT);
    expect(markAlertRead.request).toHaveBeenCalledWith('a', { read: true });
  });

  it('leaves the count alone for an alert already read', async () => {
    vi.mocked(markAlertRead.request).mockReturnValue(Object.assign(Promise.resolve({ id: 'b', readAt: READ_AT }), { cancel: () => undefined }));
    await markOneAlertRead(client, scope, 'b');
    expect(unread()).toBe(2);
  });

  it('puts the list and the count back when the service refuses', async () => {
    vi.mocked(markAlertRead.request).mockReturnValue(Object.assign(Promise.reject(new Error('refused')), { cancel: () => undefined }));
    await expect(markOneAlertRead(client, scope, 'a')).rejects.toThrow('refused');
    expect(readStates()).toEqual([false, true, false]);
    expect(unread()).toBe(2);
  });

  it('writes nothing for the next person once this one signed out', async () => {
    const answer = deferred<{ id: string; readAt: string }>();
    vi.mocked(markAlertRead.request).mockReturnValue(answer.promise);
    const done = markOneAlertRead(client, scope, 'a');
    await vi.waitFor(() => expect(markAlertRead.request).toHaveBeenCalled());
    dropPersonQueries(client, scope.personId);
    answer.reject(new Error('late'));
    await expect(done).rejects.toThrow('late');
    expect(page()).toBeUndefined();
    expect(unread()).toBeUndefined();
  });
});

describe('marking every alert read', () => {
  it('reads every alert and sets the count to 0, or puts both back on failure', async () => {
    vi.mocked(markAllAlertsRead.request).mockReturnValue(Object.assign(Promise.resolve(undefined), { cancel: () => undefined }));
    await markAllAlertsReadNow(client, scope);
    expect(readStates()).toEqual([true, true, true]);
    expect(unread()).toBe(0);

    client.setQueryData(notificationQueryKeys.alertList(scope), { alerts: [alert('d', null)], nextCursor: null });
    client.setQueryData(notificationQueryKeys.alertSummary(scope), 1);
    vi.mocked(markAllAlertsRead.request).mockReturnValue(Object.assign(Promise.reject(new Error('down')), { cancel: () => undefined }));
    await expect(markAllAlertsReadNow(client, scope)).rejects.toThrow('down');
    expect(readStates()).toEqual([false]);
    expect(unread()).toBe(1);
  });
});
