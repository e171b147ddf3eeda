// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { DraftRecord, DraftRequest } from './draft-contracts';
import { draftCopyStore, forgetDraftCopiesOf, parseDraftCopy, type DraftContent } from './draft-copy';
import { DraftVersionConflictError } from './draft-endpoints';
import { DraftSession } from './draft-session';

const content = (subject: string, extra: Partial<DraftContent> = {}): DraftContent => ({
  subject,
  content: '',
  to: [],
  cc: [],
  bcc: [],
  tags: [],
  attachment_ids: [],
  attachments: [],
  ...extra,
});

// A service that keeps one draft and its version, as the real one does.
function versionedService() {
  const calls: { draftId: string | null; body: DraftRequest; baseVersion: number }[] = [];
  let version = 0;
  let gate: Promise<void> = Promise.resolve();
  const save = vi.fn(async (draftId: string | null, body: DraftRequest, baseVersion: number): Promise<DraftRecord> => {
    calls.push({ draftId, body, baseVersion });
    await gate;
    if (draftId !== null && baseVersion !== version) throw new DraftVersionConflictError(version);
    version += 1;
    return { id: 'd1', ...body, createdAt: 't', updatedAt: 't', version };
  });
  return {
    calls,
    save,
    bumpElsewhere: () => void (version += 1),
    hold: () => {
      let release = () => {};
      gate = new Promise((done) => (release = done));
      return () => release();
    },
  };
}

function sessionWith(initial: DraftContent) {
  const service = versionedService();
  const session = new DraftSession(service.save);
  let current = initial;
  session.setReader(async () => current);
  return { service, session, edit: (next: DraftContent) => ((current = next), session.markChanged()) };
}

describe('draft saves', () => {
  it('creates the draft without a version, then updates on the version the service returned', async () => {
    const { service, session, edit } = sessionWith(content('جلسه'));
    session.markChanged();
    await session.performSave(null);
    edit(content('جلسه فردا'));
    await session.performSave(null);
    expect(service.calls.map(({ draftId, baseVersion }) => ({ draftId, baseVersion }))).toEqual([
      { draftId: null, baseVersion: 1 },
      { draftId: 'd1', baseVersion: 1 },
    ]);
    expect(session.state).toMatchObject({ draftId: 'd1', version: 2, baseVersion: 2, dirty: false, saving: false });
  });

  it.each([
    { name: 'content changed meanwhile', change: true, requests: 2 },
    { name: 'nothing changed meanwhile', change: false, requests: 1 },
  ])('two saves asked for during a running one: $name', async ({ change, requests }) => {
    const { service, session, edit } = sessionWith(content('اول'));
    session.markChanged();
    const release = service.hold();
    const first = session.performSave(null);
    await vi.waitFor(() => expect(service.calls).toHaveLength(1));
    if (change) edit(content('دوم'));
    const waiting = [session.performSave(null), session.performSave(null)];
    if (change) edit(content('سوم'));
    if (change) waiting.push(session.performSave(null));
    release();
    await Promise.all([first, ...waiting]);
    expect(service.calls).toHaveLength(requests);
    expect(service.calls.at(-1)?.body.subject).toBe(change ? 'سوم' : 'اول');
    expect(session.state.dirty).toBe(false);
  });

  it('an edit made while a save runs keeps the session dirty', async () => {
    const { service, session, edit } = sessionWith(content('اول'));
    session.markChanged();
    const release = service.hold();
    const saving = session.performSave(null);
    await vi.waitFor(() => expect(service.calls).toHaveLength(1));
    edit(content('اول'));
    release();
    await saving;
    expect(session.state.dirty).toBe(true);
  });

  it.each([
    { name: 'an empty form', form: content('  '), requests: 0 },
    { name: 'an empty editor counts as a body', form: content('', { content: '<p></p>' }), requests: 1 },
    { name: 'a recipient alone', form: content('', { to: ['u1'] }), requests: 1 },
    { name: 'an attachment alone', form: content('', { attachment_ids: ['a1'] }), requests: 1 },
  ])('what starts a first draft: $name', async ({ form, requests }) => {
    const { service, session } = sessionWith(form);
    await session.performSave(null);
    expect(service.calls).toHaveLength(requests);
  });

  it('sends nothing once the message is sent', async () => {
    const { service, session } = sessionWith(content('x'));
    session.markSent();
    expect(await session.performSave(null)).toBeUndefined();
    expect(service.calls).toHaveLength(0);
  });
});

describe('version conflicts', () => {
  it('a stale version raises the conflict and leaves the session dirty on its base version', async () => {
    const { service, session, edit } = sessionWith(content('x'));
    session.markChanged();
    await session.performSave(null);
    service.bumpElsewhere();
    edit(content('y'));
    await expect(session.performSave(null)).rejects.toBeInstanceOf(DraftVersionConflictError);
    expect(session.state).toMatchObject({ dirty: true, baseVersion: 1, saving: false, conflict: { message: 'نسخه پیش\u200cنویس با سرور مطابقت ندارد.', currentVersion: 2 } });
  });

  it('resolving keeps the edits aside, takes the latest version, and the next save goes through', async () => {
    const storage = new Map<string, string>();
    const copies = draftCopyStore({ scope: 'org-a', userId: 'u1' }, memoryStorage(storage));
    const { service, session, edit } = sessionWith(content('x'));
    session.markChanged();
    await session.performSave(copies);
    service.bumpElsewhere();
    const mine = content('ویرایش من', { to: ['u2'] });
    edit(mine);
    await session.performSave(copies).catch(() => {});
    const latest: DraftRecord = { id: 'd1', subject: 'از جای دیگر', body: '', to: [], cc: [], bcc: [], tags: [], attachmentIds: [], createdAt: 't', updatedAt: 't', version: 2 };
    session.resolveConflict(latest, mine, copies);
    expect(session.state).toMatchObject({ conflict: null, dirty: false, baseVersion: 2 });
    expect(copies.readKept()).toMatchObject({ subject: 'ویرایش من', to: ['u2'], draftId: 'd1', version: 2 });
    edit(mine);
    await session.performSave(copies);
    expect(service.calls.at(-1)).toMatchObject({ draftId: 'd1', baseVersion: 2, body: { subject: 'ویرایش من' } });
    expect(session.state).toMatchObject({ conflict: null, dirty: false, version: 3 });
  });
});

function memoryStorage(entries: Map<string, string>): Storage {
  return {
    get length() {
      return entries.size;
    },
    key: (index) => [...entries.keys()][index] ?? null,
    getItem: (key) => entries.get(key) ?? null,
    setItem: (key, value) => void entries.set(key, value),
    removeItem: (key) => void entries.delete(key),
    clear: () => entries.clear(),
  };
}

describe('the local copy', () => {
  it.each([
    { name: 'absent', stored: null, subject: undefined },
    { name: 'not JSON', stored: '{nope', subject: undefined },
    { name: 'a subject that is no text', stored: JSON.stringify({ subject: 3 }), subject: undefined },
    { name: 'attachments that are no list', stored: JSON.stringify({ subject: 's', attachments: 'x' }), subject: 's' },
  ])('reads $name', ({ stored, subject }) => {
    const copy = parseDraftCopy(stored);
    expect(copy?.subject).toBe(subject);
    if (copy) expect(copy.attachments).toEqual([]);
  });

  it('belongs to one organisation and person, and goes with that person at sign-out', () => {
    const entries = new Map<string, string>();
    const storage = memoryStorage(entries);
    const mine = draftCopyStore({ scope: 'qiro-desk.session:org-a', userId: 'u1' }, storage);
    const otherOrg = draftCopyStore({ scope: 'qiro-desk.session:org-b', userId: 'u1' }, storage);
    const colleague = draftCopyStore({ scope: 'qiro-desk.session:org-a', userId: 'u2' }, storage);
    mine.write(content('محرمانه'), 'd1', 3);
    mine.keep(content('کنار گذاشته'), 'd1', 3);
    expect(colleague.read()).toBeNull();
    expect(otherOrg.read()).toBeNull();
    colleague.write(content('مال همکار'), null, 1);
    expect(mine.read()).toMatchObject({ subject: 'محرمانه', draftId: 'd1', version: 3 });

    entries.set('compose-draft-fallback', JSON.stringify(content('بی‌صاحب')));
    forgetDraftCopiesOf('u1', storage);
    expect([mine.read(), mine.readKept(), parseDraftCopy(storage.getItem('compose-draft-fallback'))]).toEqual([null, null, null]);
    expect(colleague.read()?.subject).toBe('مال همکار');
  });

  // Two stores of one entry, as two pieces of one page hold them: the timed writer and the page
  // that removes the copy once the mail is sent.
  it.each([
    ['begun before a removal by the same store', 'same', true, null],
    ['begun before a removal by another store of the entry', 'other', true, null],
    ['begun after the removal', 'other', false, 'پس از حذف'],
  ])('a write %s lands as the order says', (_road, remover, begunBefore, expected) => {
    const storage = memoryStorage(new Map());
    const owner = { scope: `qiro-desk.session:${_road}`, userId: 'u1' };
    const writer = draftCopyStore(owner, storage);
    const page = remover === 'same' ? writer : draftCopyStore(owner, storage);
    writer.write(content('ارسال‌شده'), null, 1);
    const early = begunBefore ? writer.beginWrite() : null;
    page.remove();
    const land = early ?? writer.beginWrite();
    expect(land(content(begunBefore ? 'ارسال‌شده' : 'پس از حذف'), null, 1)).toBe(expected !== null);
    expect(writer.read()?.subject ?? null).toBe(expected);
  });

  it('a sent session takes no further change, so nothing makes it dirty again', async () => {
    const { session } = sessionWith(content('نامه'));
    session.markChanged();
    session.markSent();
    session.markChanged();
    expect([session.state.dirty, session.state.revision, session.state.status]).toEqual([false, 1, 'sent']);
    session.reset();
    session.markChanged();
    expect(session.state.dirty).toBe(true);
  });
});
