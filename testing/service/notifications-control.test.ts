import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { WebSocket } from 'ws';
import { testDelivery } from '../../web/app/contracts/notifications/notification-fixtures';
import { NOTIFICATION_CONTROL_PATH } from './areas/notifications-control.ts';
import { startTestService, type TestService } from './server.ts';

let service: TestService;
beforeEach(async () => {
  service = await startTestService();
});
afterEach(() => service.close());

const demoPerson = () => service.users[0]!.id;
const secondPerson = () => service.users[2]!.id;

async function call(method: string, path: string, body: unknown) {
  const response = await fetch(`${service.origin}${NOTIFICATION_CONTROL_PATH}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  return { status: response.status, body: await response.json() };
}

function streamOf(personId: string) {
  const token = service.sessions.open(personId).accessToken;
  const socket = new WebSocket(`${service.origin.replace('http', 'ws')}/v1/notifications/ws?channel=desktop-stream`, [
    'qiro.notifications.v1',
    `qiro.token.${token}`,
  ]);
  const frames: { type: string; cursor?: string; event?: { eventId: string } }[] = [];
  socket.on('message', (data) => {
    const frame = JSON.parse(data.toString());
    frames.push(frame);
    if (frame.type === 'hello') socket.send(JSON.stringify({ type: 'resume', schemaVersion: 1, cursor: frame.currentCursor }));
  });
  return { socket, frames };
}

describe('notification control', () => {
  it('pushes frames to the chosen person of the chosen organisation only', async () => {
    const demo = streamOf(demoPerson());
    const second = streamOf(secondPerson());
    await expect.poll(() => demo.frames.length + second.frames.length).toBe(2);
    const pushed = await call('POST', '/frames', {
      organizationId: 'second.qiro.test',
      personId: secondPerson(),
      frames: [{ type: 'event', event: testDelivery(7) }, { type: 'alert-read', alertIds: ['a1'] }],
    });
    expect(pushed.status).toBe(200);
    expect(pushed.body.cursors).toHaveLength(2);
    await expect.poll(() => second.frames.map((frame) => frame.type)).toEqual(['hello', 'event', 'alert-read']);
    expect(second.frames[1]!.event!.eventId).toBe(testDelivery(7).eventId);
    expect(demo.frames.map((frame) => frame.type)).toEqual(['hello']);
    demo.socket.close();
    second.socket.close();
  });

  it.each([
    ['a person of another organisation', () => ({ organizationId: 'demo.qiro.test', personId: secondPerson(), frames: [{ type: 'event', event: testDelivery(1) }] }), 404],
    ['an unknown organisation', () => ({ organizationId: 'nowhere.test', personId: demoPerson(), frames: [{ type: 'event', event: testDelivery(1) }] }), 404],
    ['an invalid delivery', () => ({ organizationId: 'demo.qiro.test', personId: demoPerson(), frames: [{ type: 'event', event: { eventId: 'x' } }] }), 400],
    ['no frames', () => ({ organizationId: 'demo.qiro.test', personId: demoPerson(), frames: [] }), 400],
  ])('refuses %s and logs nothing', async (_name, body, status) => {
    const before = service.notifications.currentCursor(demoPerson());
    expect((await call('POST', '/frames', body())).status).toBe(status);
    expect(service.notifications.currentCursor(demoPerson())).toBe(before);
  });

  it('completes a messenger link once, with the token the person was given', async () => {
    const token = service.notificationSettings.issueToken(demoPerson(), 'bale');
    const start = { token, chatId: '987654321' };
    expect((await call('POST', '/messenger-starts', start)).status).toBe(200);
    expect(service.notificationSettings.person(demoPerson()).links.get('bale')).toMatchObject({ linked: true, chatId: '987654321' });
    expect((await call('POST', '/messenger-starts', start)).status).toBe(404);
    expect((await call('POST', '/messenger-starts', { token: 'x', chatId: 'not a chat' })).status).toBe(400);
  });
});
