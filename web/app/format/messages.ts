// Persian texts of the date and number formatting functions.
export const formatMessages = {
  today: 'امروز',
  yesterday: 'دیروز',
  justNow: 'همین الان',
  minutesAgo: (minutes: string) => `${minutes} دقیقه پیش`,
  hoursAgo: (hours: string) => `${hours} ساعت پیش`,
  daysAgo: (days: string) => `${days} روز پیش`,
  // Persian comma between the day label and the clock.
  dateTimeSeparator: '، ',
} as const;
