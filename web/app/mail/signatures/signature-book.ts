// The signatures page keeps its signatures in the page alone; these are its changes.
export interface Signature {
  id: string;
  name: string;
  content: string;
  isDefault: boolean;
  createdAt: string;
  lastUsed?: string;
}

const DAY_MS = 86_400_000;

const SAMPLES: [string, string][] = [
  ['امضای اصلی', '<p>با احترام،<br>تیم پشتیبانی</p>'],
  ['امضای رسمی', '<p>با سپاس و احترام<br>واحد اداری</p>'],
  ['امضای کوتاه', '<p>ارادتمند</p>'],
  ['امضای انگلیسی', '<p dir="ltr">Best regards,<br>Support team</p>'],
  ['امضای جلسات', '<p>منتظر دیدار شما در جلسه هستیم.</p>'],
  ['امضای پروژه', '<p>با تشکر،<br>مدیر پروژه</p>'],
  ['امضای فروش', '<p>با احترام،<br>واحد فروش</p>'],
  ['امضای منابع انسانی', '<p>با احترام،<br>منابع انسانی</p>'],
  ['امضای فنی', '<p>با تشکر،<br>تیم فنی</p>'],
  ['امضای تعطیلات', '<p>تا پایان هفته در دسترس نیستم.</p>'],
];

export function sampleSignatures(now = Date.now()): Signature[] {
  return SAMPLES.map(([name, content], index) => ({
    id: String(now - index),
    name,
    content,
    isDefault: index === 0,
    createdAt: new Date(now - (index + 1) * 7 * DAY_MS).toISOString(),
    ...(index % 2 === 0 ? { lastUsed: new Date(now - (index + 1) * DAY_MS).toISOString() } : {}),
  }));
}

export function withCreated(list: readonly Signature[], name: string, content: string, now = new Date()): Signature[] {
  return [{ id: String(now.getTime()), name, content, isDefault: list.length === 0, createdAt: now.toISOString() }, ...list];
}

export const withUpdated = (list: readonly Signature[], id: string, name: string, content: string) =>
  list.map((signature) => (signature.id === id ? { ...signature, name, content } : signature));

export const without = (list: readonly Signature[], id: string) => list.filter((signature) => signature.id !== id);

export const withDefault = (list: readonly Signature[], id: string) => list.map((signature) => ({ ...signature, isDefault: signature.id === id }));
