// The navigation rail's items, in the order they are shown, and which of them a path belongs to.
import type { Icon } from '@tabler/icons-react';
import {
  IconBrandHipchat,
  IconCalendar,
  IconChalkboard,
  IconFolder,
  IconMail,
  IconNote,
  IconSparkles,
  IconStar,
} from '@tabler/icons-react';
import { railLabels } from './messages';

export const RAIL_ITEM_KEYS = [
  'chat',
  'messages',
  'highlights',
  'calendar',
  'sticky-note',
  'whiteboard',
  'files',
  'assistant',
] as const;

export type RailItemKey = (typeof RAIL_ITEM_KEYS)[number];

export type RailTone = 'rose' | 'indigo' | 'orange' | 'blue' | 'amber' | 'violet' | 'emerald' | 'teal';

export interface RailItem {
  key: RailItemKey;
  label: string;
  icon: Icon;
  tone: RailTone;
  target: string;
  isActive(path: string): boolean;
}

const startsWith = (...prefixes: string[]) => (path: string) => prefixes.some((prefix) => path.startsWith(prefix));
const equals = (target: string) => (path: string) => path === target;

export const railItems: readonly RailItem[] = [
  { key: 'chat', label: railLabels.chat, icon: IconBrandHipchat, tone: 'rose', target: '/panel/chat', isActive: startsWith('/panel/chat') },
  {
    key: 'messages',
    label: railLabels.messages,
    icon: IconMail,
    tone: 'indigo',
    target: '/panel/messages',
    isActive: startsWith('/panel/messages', '/panel/compose'),
  },
  {
    key: 'highlights',
    label: railLabels.highlights,
    icon: IconStar,
    tone: 'orange',
    target: '/panel/highlights',
    isActive: startsWith('/panel/highlights'),
  },
  { key: 'calendar', label: railLabels.calendar, icon: IconCalendar, tone: 'blue', target: '/panel/calendar', isActive: equals('/panel/calendar') },
  {
    key: 'sticky-note',
    label: railLabels.stickyNote,
    icon: IconNote,
    tone: 'amber',
    target: '/panel/sticky-note',
    isActive: equals('/panel/sticky-note'),
  },
  {
    key: 'whiteboard',
    label: railLabels.whiteboard,
    icon: IconChalkboard,
    tone: 'violet',
    target: '/panel/whiteboard',
    isActive: startsWith('/panel/whiteboard'),
  },
  { key: 'files', label: railLabels.files, icon: IconFolder, tone: 'emerald', target: '/panel/files', isActive: equals('/panel/files') },
  {
    key: 'assistant',
    label: railLabels.assistant,
    icon: IconSparkles,
    tone: 'teal',
    target: '/panel/assistant',
    isActive: startsWith('/panel/assistant'),
  },
];

export function railItemForPath(path: string): RailItem | undefined {
  return railItems.find((item) => item.isActive(path));
}

// Class lists per tone, written out in full so that the style build sees every class.
export const railToneClasses: Record<RailTone, { active: string; hover: string }> = {
  rose: { active: 'bg-rose-500 text-white', hover: 'hover:text-rose-500' },
  indigo: { active: 'bg-indigo-500 text-white', hover: 'hover:text-indigo-500' },
  orange: { active: 'bg-orange-500 text-white', hover: 'hover:text-orange-500' },
  blue: { active: 'bg-blue-500 text-white', hover: 'hover:text-blue-500' },
  amber: { active: 'bg-amber-500 text-white', hover: 'hover:text-amber-500' },
  violet: { active: 'bg-violet-500 text-white', hover: 'hover:text-violet-500' },
  emerald: { active: 'bg-emerald-500 text-white', hover: 'hover:text-emerald-500' },
  teal: { active: 'bg-teal-500 text-white', hover: 'hover:text-teal-500' },
};
