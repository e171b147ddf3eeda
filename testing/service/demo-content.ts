// A lived-in demo organisation for the run command: the colleagues' own requests, through the
// service's HTTP API, leave a group and a direct conversation, mails, drive files, a board and
// calendar entries for whoever signs in first. The tests start from empty areas and never call it.
import { signInResponseSchema } from '../../web/app/contracts/auth.ts';
import { chatConversationSchema } from '../../web/app/contracts/chat.ts';
import { gregorianKey, jalaliKey } from '../../web/app/calendar/jalali.ts';
import type { DemoUser } from './demo.ts';
import type { TestService } from './server.ts';

interface Session {
  user: DemoUser;
  post(path: string, body: unknown): Promise<unknown>;
}

async function signIn(origin: string, user: DemoUser): Promise<Session> {
  const send = async (path: string, body: unknown, token?: string) => {
    const isForm = body instanceof FormData;
    const response = await fetch(`${origin}${path}`, {
      method: 'POST',
      headers: { ...(token ? { Authorization: `Bearer ${token}` } : {}), ...(isForm ? {} : { 'Content-Type': 'application/json' }) },
      body: isForm ? body : JSON.stringify(body),
    });
    if (!response.ok) throw new Error(`demo content: ${path} answered ${response.status}`);
    return response.status === 204 ? undefined : ((await response.json()) as unknown);
  };
  const { accessToken } = signInResponseSchema.parse(await send('/v1/auth/login', { email: user.email, password: user.password }));
  return { user, post: (path, body) => send(path, body, accessToken) };
}

const paragraph = (text: string) => `<p>${text}</p>`;

export const DEMO_AGENDA = '۱. گزارش پیشرفت هفته\n۲. بازبینی نسخهٔ آزمایشی\n۳. برنامهٔ هفتهٔ بعد\n';

export async function seedDemoContent(service: TestService): Promise<void> {
  const byEmail = (email: string) => service.users.find((user) => user.email === email)!;
  const [demo, leila, omid, nasrin] = await Promise.all(
    ['demo@demo.qiro.test', 'leila@demo.qiro.test', 'omid@demo.qiro.test', 'nasrin@demo.qiro.test'].map((email) => signIn(service.origin, byEmail(email))),
  );
  const conversation = async (by: Session, body: unknown) => chatConversationSchema.parse(await by.post('/v1/chat/conversations', body)).id;
  const say = (by: Session, conversationId: string, text: string) => by.post(`/v1/chat/conversations/${conversationId}/messages`, { content: paragraph(text) });

  const team = await conversation(leila!, { type: 'group', name: 'تیم محصول', memberIds: [demo!.user.id, omid!.user.id, nasrin!.user.id] });
  await say(leila!, team, 'سلام به همه! جلسهٔ هفتگی فردا ساعت ۱۰ است.');
  await say(omid!, team, 'نسخهٔ آزمایشی روی سرور است؛ لطفاً نگاهی بیندازید.');
  await say(nasrin!, team, 'گزارش هزینه‌های این ماه را در فضای من گذاشتم.');
  const direct = await conversation(omid!, { type: 'direct', userId: demo!.user.id });
  await say(omid!, direct, 'وقت داری امروز دربارهٔ طرح جدید حرف بزنیم؟');

  const mail = (from: Session, subject: string, body: string, attachmentIds: string[] = []) =>
    from.post('/v1/mail/messages', { subject, body: paragraph(body), to: [demo!.user.id], cc: [], bcc: [], attachmentIds });
  const agenda = new FormData();
  agenda.append('file', new File([DEMO_AGENDA], 'دستور جلسه.txt', { type: 'text/plain' }));
  const { id: agendaId } = (await leila!.post('/v1/mail/attachments', agenda)) as { id: string };
  await mail(leila!, 'برنامهٔ جلسهٔ هفتگی', 'دستور جلسه پیوست همین نامه است.', [agendaId]);
  await mail(nasrin!, 'گزارش مالی ماه', 'خلاصهٔ هزینه‌ها و درآمدهای این ماه.');

  for (const session of [demo!, nasrin!]) {
    const form = new FormData();
    form.append('file', new File(['عنوان,مبلغ\nاجاره,۱۲۰۰\nحقوق,۸۰۰۰\n'], 'هزینه‌ها.csv', { type: 'text/csv' }));
    await session.post('/v1/drive/files', form);
  }
  await demo!.post('/v1/whiteboards', { timezone: 'Asia/Tehran', content: {}, folderId: null });
  const event = (days: number, title: string) => {
    const date = new Date(Date.now() + days * 86_400_000);
    return { title, isHoliday: false, reoccur: false, jalaliDate: jalaliKey(date), gregorianDate: gregorianKey(date), dateString: date.toISOString() };
  };
  await demo!.post('/v1/calendar/events', event(1, 'جلسهٔ هفتگی تیم محصول'));
  await demo!.post('/v1/calendar/events', event(7, 'بازبینی نسخهٔ آزمایشی'));
}
