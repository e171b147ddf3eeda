// Texts of the areas' pages while their features are still to come.
const ZWNJ = '\u200c';

export const areaMessages = {
  emptyTitle: (area: string) => `${area} هنوز در این نسخه آماده نیست`,
  emptyText: `این بخش در نسخه${ZWNJ}های بعدی فعال می${ZWNJ}شود. تا آن زمان موردی برای نمایش وجود ندارد.`,
  emptySidePanel: 'موردی برای نمایش نیست',
} as const;
