/** Browser storage key of the theme choice: the main page's provider writes it, other windows read it. */
export const THEME_STORAGE_KEY = 'trelvon-theme';
