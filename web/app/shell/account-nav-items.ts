// The account pages' navigation and the titles of the other pages of the shell.
import type { Icon } from '@tabler/icons-react';
import {
  IconApi,
  IconBell,
  IconDevices,
  IconKey,
  IconLayoutDashboard,
  IconMail,
  IconSignature,
  IconStar,
  IconTemplate,
  IconUser,
  IconUserCircle,
  IconUsers,
  IconUsersGroup,
} from '@tabler/icons-react';
import { AREA_NAMES } from '../areas/area-catalogue';

const ZWNJ = '\u200c';

export interface AccountNavItem {
  title: string;
  url: string;
  description: string;
  icon: Icon;
  adminOnly: boolean;
}

export const accountNavItems: readonly AccountNavItem[] = [
  { title: AREA_NAMES['account-profile'], url: '/account/profile', description: 'اطلاعات پروفایل و تنظیمات امنیتی خود را مدیریت کنید', icon: IconUser, adminOnly: false },
  {
    title: AREA_NAMES['account-notifications'],
    url: '/account/notifications',
    description: `کانال${ZWNJ}های دریافت اعلان${ZWNJ}ها را برای هر نوع رویداد انتخاب کنید`,
    icon: IconBell,
    adminOnly: false,
  },
  { title: AREA_NAMES['account-users'], url: '/account/users', description: 'مدیریت کاربران', icon: IconUsers, adminOnly: true },
  { title: AREA_NAMES['account-groups'], url: '/account/groups', description: `مدیریت گروه${ZWNJ}ها و اعضای آنها`, icon: IconUsersGroup, adminOnly: true },
  {
    title: AREA_NAMES['account-templates'],
    url: '/account/templates',
    description: `مدیریت و ایجاد قالب${ZWNJ}های آماده برای استفاده در ویرایشگر متنی`,
    icon: IconTemplate,
    adminOnly: true,
  },
  {
    title: AREA_NAMES['account-highlights'],
    url: '/account/highlights',
    description: `ایجاد و مدیریت هایلایت${ZWNJ}ها برای دسته${ZWNJ}بندی پیام${ZWNJ}ها`,
    icon: IconStar,
    adminOnly: true,
  },
  {
    title: AREA_NAMES['account-sessions'],
    url: '/account/sessions',
    description: `مدیریت دستگاه${ZWNJ}هایی که وارد حساب شما شده${ZWNJ}اند`,
    icon: IconDevices,
    adminOnly: false,
  },
  { title: AREA_NAMES['account-api-keys'], url: '/account/api-keys', description: `مدیریت کلیدهای API برای دسترسی به سرویس${ZWNJ}ها`, icon: IconApi, adminOnly: false },
  { title: AREA_NAMES['account-signatures'], url: '/account/signatures', description: 'ایجاد و مدیریت امضاهای متنی', icon: IconSignature, adminOnly: false },
  {
    title: AREA_NAMES['account-encryption-keys'],
    url: '/account/encryption-keys',
    description: `مدیریت کلیدهای رمزنگاری برای ارسال پیام${ZWNJ}های محرمانه`,
    icon: IconKey,
    adminOnly: false,
  },
];

export interface PageInfo {
  title: string;
  description: string;
  icon: Icon;
}

const pageTable: Record<string, PageInfo> = {
  '/panel': { title: 'پنل', description: `مدیریت پیام${ZWNJ}ها و ارتباطات`, icon: IconLayoutDashboard },
  '/panel/messages': { title: AREA_NAMES.messages, description: `مشاهده و مدیریت پیام${ZWNJ}های خود`, icon: IconMail },
  '/account': { title: 'حساب کاربری', description: 'تنظیمات حساب کاربری', icon: IconUserCircle },
};

// The account item at the path, else the page table's entry for the path or for its longest
// prefix of whole segments.
export function pageInfoFor(path: string): PageInfo | undefined {
  const item = accountNavItems.find((candidate) => candidate.url === path);
  if (item) return { title: item.title, description: item.description, icon: item.icon };
  const segments = path.split('/').filter(Boolean);
  for (let length = segments.length; length > 0; length -= 1) {
    const entry = pageTable[`/${segments.slice(0, length).join('/')}`];
    if (entry) return entry;
  }
  return undefined;
}

// Active on its own address and anything below it, never on a longer name that shares letters.
export function isAccountItemActive(item: Pick<AccountNavItem, 'url'>, path: string): boolean {
  return path === item.url || path.startsWith(`${item.url}/`);
}

export function visibleAccountItems(items: readonly AccountNavItem[], role: string | null | undefined) {
  return { general: items.filter((item) => !item.adminOnly), admin: role === 'admin' ? items.filter((item) => item.adminOnly) : [] };
}
