// The template gallery's catalogue and its filter.
export const TEMPLATE_CATEGORIES = ['همه', 'جلسه', 'محصول', 'طوفان فکری', 'آموزش', 'برنامه‌ریزی'] as const;

export interface WhiteboardTemplate {
  id: string;
  title: string;
  description: string;
  category: string;
  chip: string;
}

export const WHITEBOARD_TEMPLATES: readonly WhiteboardTemplate[] = [
  { id: 'daily-standup', title: 'استنداپ روزانه تیم', description: 'برای هماهنگی روزانه تیم با ساختار ساده.', category: 'جلسه', chip: 'جلسه کوتاه' },
  { id: 'retro', title: 'رترو اسپرینت', description: 'مرور کارهای خوب، چالش‌ها و اقدام‌های بعدی.', category: 'جلسه', chip: 'بازنگری' },
  { id: 'user-journey', title: 'نقشه سفر کاربر', description: 'تحلیل مسیر کاربر و نقاط درد.', category: 'محصول', chip: 'تجربه کاربر' },
  { id: 'impact-effort', title: 'ماتریس تاثیر / تلاش', description: 'اولویت‌بندی سریع ایده‌ها با ماتریس تاثیر/هزینه.', category: 'محصول', chip: 'اولویت‌بندی' },
  { id: 'brainstorm', title: 'بوم طوفان فکری', description: 'بوم آزاد برای جمع‌آوری سریع ایده‌ها.', category: 'طوفان فکری', chip: 'ایده‌پردازی' },
  { id: 'mindmap', title: 'نقشه ذهنی', description: 'ساختاردهی موضوعات با نقشه ذهنی.', category: 'آموزش', chip: 'یادگیری' },
  { id: 'roadmap-quarter', title: 'نقشه راه فصلی', description: 'نمای کلی برنامه‌های فصل.', category: 'برنامه‌ریزی', chip: 'برنامه فصل' },
  { id: 'kanban-light', title: 'کانبان ساده', description: 'برای شروع سریع با ستون‌های انجام‌دادنی/درحال‌انجام/انجام‌شده.', category: 'برنامه‌ریزی', chip: 'جریان کار' },
];

export function filterTemplates(category: string, search: string): WhiteboardTemplate[] {
  const needle = search.trim().toLowerCase();
  return WHITEBOARD_TEMPLATES.filter(
    (template) =>
      (category === TEMPLATE_CATEGORIES[0] || template.category === category) &&
      (!needle || [template.title, template.description, template.category].some((field) => field.toLowerCase().includes(needle))),
  );
}
