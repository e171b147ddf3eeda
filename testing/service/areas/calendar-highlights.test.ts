// The calendar's and the highlights' service side, through plain HTTP as the client sends it.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { calendarEventListSchema, dayNoteListSchema, personalDateListSchema } from '../../../web/app/contracts/calendar.ts';
import { highlightListSchema } from '../../../web/app/contracts/highlights.ts';
import { groupPageSchema } from '../../../web/app/contracts/people.ts';
import { signInEveryone } from '../bearer-call.ts';
import { startTestService, type TestService } from '../server.ts';

let service: TestService;
let tokens: Record<string, string>;

beforeAll(async () => {
  service = await startTestService();
  tokens = await signInEveryone(service);
});
afterAll(() => service?.close());

const ADMIN = 'demo@demo.qiro.test';
const OTHER = 'person@second.qiro.test';

function call(who: string, path: string, init: { method?: string; body?: unknown } = {}) {
  return fetch(`${service.origin}${path}`, {
    method: init.method ?? 'GET',
    headers: { Authorization: `Bearer ${tokens[who]}`, ...(init.body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(init.body === undefined ? {} : { body: JSON.stringify(init.body) }),
  });
}

const day = (jalaliDate: string) => ({ jalaliDate, gregorianDate: '2025-06-01', dateString: '۱۱ خرداد' });

describe('calendar', () => {
  test('only administrators change the organisation’s events; a yearly event shows in every year', async () => {
    const body = { title: 'جلسه سالانه', isHoliday: false, reoccur: true, ...day('1404-03-11') };
    expect((await call(OTHER, '/v1/calendar/events', { method: 'POST', body })).status).toBe(403);
    const created = await call(ADMIN, '/v1/calendar/events', { method: 'POST', body });
    expect(created.status).toBe(201);
    const next = calendarEventListSchema.parse(await (await call(ADMIN, '/v1/calendar/events/year/1405')).json());
    expect(next.items.find((event) => event.isCustom)).toMatchObject({ jalaliDate: '1405-03-11', title: 'جلسه سالانه' });
    // Another organisation sees the built-in occasions only.
    const elsewhere = calendarEventListSchema.parse(await (await call(OTHER, '/v1/calendar/events/year/1404')).json());
    expect(elsewhere.items.every((event) => !event.isCustom)).toBe(true);
    expect((await call(ADMIN, '/v1/calendar/events', { method: 'POST', body: { ...body, title: '  ' } })).status).toBe(400);
  });

  test('personal dates are their owner’s alone, and day notes are read by range', async () => {
    const body = { title: 'تولد', reoccur: false, description: null, emoji: '🎂', ...day('1404-03-11') };
    const created = (await (await call(ADMIN, '/v1/calendar/personal-events', { method: 'POST', body })).json()) as { id: string };
    expect((await call(OTHER, `/v1/calendar/personal-events/${created.id}`, { method: 'DELETE' })).status).toBe(403);
    const own = personalDateListSchema.parse(await (await call(ADMIN, '/v1/calendar/personal-events/year/1404')).json());
    const theirs = personalDateListSchema.parse(await (await call(OTHER, '/v1/calendar/personal-events/year/1404')).json());
    expect([own.items.map((date) => date.title), theirs.items]).toEqual([['تولد'], []]);

    for (const [date, content] of [['2025-06-01', '<p>a</p>'], ['2025-06-30', '<p>b</p>'], ['2025-07-01', '<p>c</p>']]) {
      expect((await call(ADMIN, `/v1/day-notes/${date}`, { method: 'PUT', body: { content } })).status).toBe(200);
    }
    const june = dayNoteListSchema.parse(await (await call(ADMIN, '/v1/day-notes?from=2025-06-01&to=2025-06-30')).json());
    expect(june.items.map((note) => note.date)).toEqual(['2025-06-01', '2025-06-30']);
    const none = dayNoteListSchema.parse(await (await call(OTHER, '/v1/day-notes?from=2025-06-01&to=2025-06-30')).json());
    expect(none.items).toEqual([]);
    expect((await call(ADMIN, '/v1/day-notes/../etc', { method: 'PUT', body: { content: 'x' } })).status).toBeGreaterThanOrEqual(400);
  });

  test('a day note saved with the note it was based on is refused once that note changed, and nothing is replaced', async () => {
    const put = (body: object) => call(ADMIN, '/v1/day-notes/2025-08-01', { method: 'PUT', body });
    expect((await put({ content: '<p>first</p>', basedOn: '' })).status).toBe(200);
    // Another place wrote in between.
    expect((await put({ content: '<p>first</p><p>elsewhere</p>' })).status).toBe(200);
    const stale = await put({ content: '<p>first</p><p>here</p>', basedOn: '<p>first</p>' });
    expect([stale.status, ((await stale.json()) as { code: string }).code]).toEqual([409, 'CONFLICT']);
    // A day without a note is based on nothing.
    expect((await call(ADMIN, '/v1/day-notes/2025-08-02', { method: 'PUT', body: { content: '<p>x</p>', basedOn: '<p>old</p>' } })).status).toBe(409);
    expect((await put({ content: '<p>merged</p>', basedOn: '<p>first</p><p>elsewhere</p>' })).status).toBe(200);
    const stored = dayNoteListSchema.parse(await (await call(ADMIN, '/v1/day-notes?from=2025-08-01&to=2025-08-02')).json());
    expect(stored.items).toEqual([{ date: '2025-08-01', content: '<p>merged</p>' }]);
  });
});

describe('highlights', () => {
  test('members see the active highlights of their groups; others and inactive ones stay hidden', async () => {
    const groups = groupPageSchema.parse(await (await call(ADMIN, '/v1/groups')).json()).items;
    const [technical, managers] = groups;
    const make = (name: string, groupIds: string[], isActive = true) =>
      call(ADMIN, '/v1/admin/highlights', { method: 'POST', body: { name, color: '#3b82f6', icon: 'bell', sortOrder: 1, isActive, groupIds } });
    expect((await make('فنی', [technical!.id])).status).toBe(201);
    expect((await make('مدیران', [managers!.id], false)).status).toBe(201);
    expect((await make('ناشناس', ['not-a-group'])).status).toBe(400);
    const seen = highlightListSchema.parse(await (await call(ADMIN, '/v1/highlights')).json());
    expect(seen.items.map((item) => item.name)).toEqual(['فنی']);
    const all = highlightListSchema.parse(await (await call(ADMIN, '/v1/admin/highlights')).json());
    expect(all.items.map((item) => item.name).sort()).toEqual(['فنی', 'مدیران']);
    expect(highlightListSchema.parse(await (await call(OTHER, '/v1/highlights')).json()).items).toEqual([]);
    expect((await call(OTHER, '/v1/admin/highlights')).status).toBe(403);
    const id = all.items[0]!.id;
    expect((await call(OTHER, `/v1/admin/highlights/${id}`, { method: 'PATCH', body: { sortOrder: 9 } })).status).toBe(403);
    expect((await call(ADMIN, `/v1/admin/highlights/${id}`, { method: 'PATCH', body: { sortOrder: 9, name: 'x' } })).status).toBe(400);
  });
});
