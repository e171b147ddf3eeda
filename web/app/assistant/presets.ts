// The areas a request can be tagged with (the rail's entries but the assistant's own) and the
// suggestions the welcome draws from.
import { railItems, type RailItem } from '../shell/rail-items';

export const ASSISTANT_AREA_KEYS = ['chat', 'messages', 'highlights', 'calendar', 'sticky-note', 'whiteboard', 'files'] as const;
export type AssistantJobType = (typeof ASSISTANT_AREA_KEYS)[number];

export function assistantArea(type: AssistantJobType): RailItem {
  const item = railItems.find((candidate) => candidate.key === type);
  if (!item) throw new Error(`No rail entry for ${type}`);
  return item;
}

export interface AssistantPreset {
  id: string;
  type: AssistantJobType;
  title: string;
  description: string;
  template: string;
}

const Z = '\u200c';

export const assistantPresets: readonly AssistantPreset[] = [
  {
    id: 'preset-chat',
    type: 'chat',
    title: 'پیام در گفتگو',
    description: 'ارسال در چت',
    template: 'در گفتگو با [نام] بنویس که فایل جلسه آماده است و لینک را هم بفرست.',
  },
  {
    id: 'preset-mail',
    type: 'messages',
    title: 'پیام کوتاه',
    description: `اطلاع${Z}رسانی ایمیلی`,
    template: `برای [نام مخاطب] یک پیام بنویس که جلسهٔ فردا نیم ساعت دیرتر شروع می${Z}شود.`,
  },
  {
    id: 'preset-cal',
    type: 'calendar',
    title: 'یادآور تقویم',
    description: 'یادداشت روی رویداد',
    template: `برای رویداد «ارائهٔ هفتگی» یادداشت تقویم اضافه کن: آماده${Z}سازی اسلایدها و تست ویدئو.`,
  },
  {
    id: 'preset-sticky',
    type: 'sticky-note',
    title: 'استیکی سریع',
    description: 'یادداشت روی میزکار',
    template: 'یک استیکی نوت با رنگ ملایم بساز و متن «پیگیری قرارداد — تا پنجشنبه» را داخلش بگذار.',
  },
  {
    id: 'preset-board',
    type: 'whiteboard',
    title: 'بوم ایده',
    description: 'ساخت وایت بورد',
    template: `یک وایت بورد جدید با عنوان «طوفان فکری محصول» بساز و بخش${Z}های ایده، ریسک و اقدام بعدی را مشخص کن.`,
  },
  {
    id: 'preset-files',
    type: 'files',
    title: 'پوشه در فضای من',
    description: `سازمان${Z}دهی فایل${Z}ها`,
    template: `در فضای من یک پوشه به نام «قراردادها ۱۴۰۵» بساز و فایل${Z}های مرتبط را آنجا پیشنهاد بده.`,
  },
];

/** Two suggestions: the first two of a uniform shuffle of all six. */
export function drawPresets(random: () => number = Math.random): AssistantPreset[] {
  const shuffled = [...assistantPresets];
  for (let index = shuffled.length - 1; index > 0; index -= 1) {
    const other = Math.floor(random() * (index + 1));
    [shuffled[index], shuffled[other]] = [shuffled[other]!, shuffled[index]!];
  }
  return shuffled.slice(0, 2);
}
