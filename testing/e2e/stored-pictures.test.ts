// Pictures added with the editor's picture button, in every area whose editor offers them, and
// one brought in from a template: every reader the area allows sees them at once, and again after
// every address they came with has expired and the template they came from is gone.
import { readFile } from 'node:fs/promises';
import { resolve } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { describe, expect, test, vi } from 'vitest';
import { editorMessages as editorText } from '../../web/app/editor/messages.ts';
import { highlightsMessages as highlights } from '../../web/app/highlights/messages.ts';
import { composeMessages as compose } from '../../web/app/mail/compose/messages.ts';
import { signatureMessages as signatures } from '../../web/app/mail/signatures/messages.ts';
import { templatePageMessages as templateTexts } from '../../web/app/mail/templates/messages.ts';
import { mailTestUsers } from '../service/areas/mail-test-people.ts';
import type { DemoUser } from '../service/demo.ts';
import { moveServiceClock, PAST_ADDRESS_LIFETIME_MS } from '../service/service-clock.ts';
import { addressTo } from './harness/mail-compose-page.ts';
import { signedInPeople } from './harness/signed-in-people.ts';

const PASSWORD = 'stored-pictures-e2e-5';
const people = mailTestUsers(PASSWORD);
const writer = people.sender;
const colleague = people.reader;
// Another administrator, who keeps the organisation's templates.
const keeper: DemoUser = { ...people.blindReader, role: 'admin' };
const everyone = people.users.map((user) => (user.id === keeper.id ? keeper : user));
const PICTURE = resolve(import.meta.dirname, '../../config/icons/128x128.png');
let templates = 0;

const run = signedInPeople(everyone, [writer, colleague], PASSWORD);
const { open, call } = run;
const origin = () => run.service().origin;
vi.setConfig({ testTimeout: 240_000, hookTimeout: 120_000 });

// The organisation's template with a picture that another administrator uploaded, so that the
// writer reads it only through the template; the area's text takes it in through the editor's
// template picker.
async function pictureTemplate(title: string): Promise<string> {
  const form = new FormData();
  form.set('file', new Blob([await readFile(PICTURE)], { type: 'image/png' }), 'plan.png');
  const upload = await call(keeper, 'POST', '/v1/mail/attachments', form);
  const { id } = upload.body as { id: string };
  const template = await call(keeper, 'POST', '/v1/templates', { title, category: null, description: null, content: `<p>نقشه</p><img src="cid:${id}" alt="plan">` });
  return (template.body as { id: string }).id;
}

const editorOf = (scope: Page | Locator) => scope.getByRole('textbox', { name: /ناحیه ویرایش متن/ }).first();

// Types a line, adds a picture with the picture button and, when named, the template.
async function writeWithPictures(page: Page, scope: Page | Locator, template: string | null) {
  await editorOf(scope).click();
  await page.keyboard.type('متن با تصویر');
  await scope.getByRole('button', { name: editorText.imageLabel }).click();
  await scope.getByTestId('image-upload-input').setInputFiles(PICTURE);
  await expect.poll(() => editorOf(scope).locator('img').count(), { timeout: 30_000 }).toBe(1);
  if (template) {
    await scope.getByRole('button', { name: editorText.template, exact: true }).click();
    await page.locator('[data-slot="card"]', { hasText: template }).getByRole('button', { name: editorText.templateChoose }).click();
  }
  await expectShown(editorOf(scope).locator('img'), template ? 2 : 1);
}

async function expectShown(pictures: Locator, count: number) {
  await expect.poll(() => pictures.count(), { timeout: 30_000 }).toBe(count);
  await expect.poll(() => pictures.evaluateAll((images) => images.map((image) => (image as HTMLImageElement).complete && (image as HTMLImageElement).naturalWidth > 0)), { timeout: 30_000 }).toEqual(Array(count).fill(true));
}

interface Area {
  name: string;
  withTemplate: boolean;
  // Writes the text through the area's own pages, with the template when one is named; answers
  // what the readers open.
  write(page: Page, template: string | null): Promise<Reader[]>;
}

interface Reader {
  person: DemoUser;
  // Opens the text as that person and points at its pictures.
  open(): Promise<{ page: Page; pictures: Locator }>;
}

const areas: Area[] = [
  {
    name: 'a highlight page, read by a colleague of the group and its administrator',
    withTemplate: true,
    async write(page, template) {
      const groups = await call(writer, 'GET', '/v1/groups?page=1&limit=100');
      const group = (groups.body as { items: { id: string; name: string }[] }).items.find((item) => item.name === 'واحد فناوری')!;
      const made = await call(writer, 'POST', '/v1/admin/highlights', { name: 'راهنمای دفتر', color: null, icon: null, sortOrder: 1, isActive: true, groupIds: [group.id] });
      const highlightId = (made.body as { id: string }).id;
      await page.goto(`${origin()}/account/highlights/${highlightId}/pages/new`);
      await page.getByLabel(highlights.titleLabel).fill('نقشه طبقات');
      await writeWithPictures(page, page, template);
      await page.getByRole('button', { name: highlights.save }).click();
      await page.getByText(highlights.pageCreated).waitFor();
      const pages = await call(writer, 'GET', `/v1/admin/highlights/${highlightId}/pages?page=1&limit=100`);
      const pageId = (pages.body as { items: { id: string }[] }).items[0]!.id;
      const viewer = (person: DemoUser): Reader => ({
        person,
        async open() {
          const reading = await open(person, `/panel/highlights?highlightId=${highlightId}&pageId=${pageId}`);
          return { page: reading, pictures: reading.locator('[data-slot="highlight-page-content"] img') };
        },
      });
      const editing: Reader = {
        person: writer,
        async open() {
          const edit = await open(writer, `/account/highlights/${highlightId}/pages/${pageId}/edit`);
          return { page: edit, pictures: editorOf(edit).locator('img') };
        },
      };
      return [viewer(colleague), viewer(writer), editing];
    },
  },
  {
    name: 'a day note, read by its writer',
    withTemplate: true,
    async write(page, template) {
      await page.goto(`${origin()}/panel/calendar`);
      await writeWithPictures(page, page, template);
      await expect
        .poll(async () => JSON.stringify((await call(writer, 'GET', '/v1/day-notes?from=1900-01-01&to=2999-12-31')).body).match(/cid:/g)?.length ?? 0, { timeout: 30_000 })
        .toBe(2);
      return [
        {
          person: writer,
          async open() {
            const notes = await open(writer, '/panel/calendar');
            return { page: notes, pictures: editorOf(notes).locator('img') };
          },
        },
      ];
    },
  },
  {
    name: 'a mail, read by its recipient',
    withTemplate: true,
    async write(page, template) {
      await page.goto(`${origin()}/panel/compose`);
      await page.getByLabel(compose.subject, { exact: true }).fill('نقشه پیوست');
      await addressTo(page, colleague.fullName!);
      await writeWithPictures(page, page, template);
      await page.getByRole('button', { name: compose.send, exact: true }).click();
      await page.getByText(compose.sent).waitFor();
      return [
        {
          person: colleague,
          async open() {
            const inbox = await open(colleague, '/panel/messages');
            await inbox.getByTestId('mail-card').filter({ hasText: 'نقشه پیوست' }).click();
            return { page: inbox, pictures: inbox.getByTestId('mail-body').locator('img') };
          },
        },
      ];
    },
  },
  {
    name: 'a mail draft, read by its writer',
    withTemplate: true,
    async write(page, template) {
      await page.goto(`${origin()}/panel/compose`);
      await page.getByLabel(compose.subject, { exact: true }).fill('پیش‌نویس نقشه');
      await addressTo(page, colleague.fullName!);
      await writeWithPictures(page, page, template);
      await page.getByTestId('compose-shell').locator('header').getByRole('button', { name: compose.cancel }).click();
      await page.getByRole('dialog', { name: compose.leaveTitle }).getByRole('button', { name: compose.leaveSave }).click();
      await page.waitForURL(/\/panel\/messages$/);
      const drafts = await call(writer, 'GET', '/v1/mail/messages?mailbox=draft&limit=20');
      const draftId = (drafts.body as { items: { id: string; subject: string | null }[] }).items.find((item) => item.subject === 'پیش‌نویس نقشه')!.id;
      return [
        {
          person: writer,
          async open() {
            const draft = await open(writer, `/panel/messages?type=draft&id=${draftId}`);
            await draft.getByRole('heading', { name: compose.draftTitle }).waitFor();
            return { page: draft, pictures: editorOf(draft).locator('img') };
          },
        },
      ];
    },
  },
  {
    name: 'a template, read by a colleague in the template picker',
    withTemplate: true,
    async write(page, template) {
      await page.goto(`${origin()}/account/templates`);
      await page.getByRole('button', { name: templateTexts.newTemplate }).first().click();
      const dialog = page.getByRole('dialog', { name: templateTexts.newTemplate });
      await dialog.getByLabel(templateTexts.title).fill('قالب با نقشه');
      await writeWithPictures(page, dialog, template);
      await dialog.getByRole('button', { name: templateTexts.save }).click();
      await page.getByText(templateTexts.created).waitFor();
      return [
        {
          person: colleague,
          async open() {
            const compose = await open(colleague, '/panel/compose');
            await editorOf(compose).click();
            await compose.getByRole('button', { name: editorText.template, exact: true }).click();
            await compose.locator('[data-slot="card"]', { hasText: 'قالب با نقشه' }).getByRole('button', { name: editorText.templatePreview }).click();
            return { page: compose, pictures: compose.locator('[data-slot="popover-content"] img') };
          },
        },
      ];
    },
  },
  {
    name: 'a signature, read by its writer while the page holds it',
    withTemplate: false,
    async write(page, template) {
      await page.goto(`${origin()}/account/signatures`);
      await page.getByRole('button', { name: signatures.create }).first().click();
      const dialog = page.getByRole('dialog', { name: signatures.create });
      await dialog.getByLabel(signatures.name).fill('امضای تصویری');
      await writeWithPictures(page, dialog, template);
      await dialog.getByRole('button', { name: signatures.createButton }).click();
      await page.getByText(signatures.created).waitFor();
      const card = page.getByTestId('signature-card').filter({ hasText: 'امضای تصویری' });
      return [
        {
          person: writer,
          async open() {
            await expectShown(card.locator('img'), 1);
            await card.getByRole('button', { name: signatures.menu('امضای تصویری') }).click();
            await page.getByRole('menuitem', { name: signatures.edit }).click();
            const editing = page.getByRole('dialog', { name: signatures.editTitle });
            return { page, pictures: editorOf(editing).locator('img') };
          },
        },
      ];
    },
  },
];

describe('pictures of stored rich text', () => {
  test.each(areas)('$name', async (area) => {
    templates += 1;
    const title = `نقشه ساختمان ${templates}`;
    const templateId = area.withTemplate ? await pictureTemplate(title) : null;
    const page = await open(writer, '/panel/chat');
    const readers = await area.write(page, area.withTemplate ? title : null);
    const count = area.withTemplate ? 2 : 1;
    for (const reader of readers) {
      const { page: reading, pictures } = await reader.open();
      await expectShown(pictures, count);
      if (reading !== page) await reading.close();
      else await reading.keyboard.press('Escape');
    }

    if (templateId) expect((await call(keeper, 'DELETE', `/v1/templates/${templateId}`)).status).toBe(204);
    const restore = moveServiceClock(PAST_ADDRESS_LIFETIME_MS);
    try {
      for (const reader of readers) {
        const { page: reading, pictures } = await reader.open();
        await expectShown(pictures, count);
        if (reading !== page) await reading.close();
      }
    } finally {
      restore();
    }
    await page.close();
  });
});
