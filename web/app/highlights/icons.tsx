// The icons and colours a highlight can carry. The icons are lucide's, shipped with the
// application under their lucide names.
import {
  AlertCircle,
  Archive,
  Bell,
  Calendar,
  FileText,
  Heart,
  Megaphone,
  MessagesSquare,
  ShoppingCart,
  Sparkles,
  Star,
  Tag,
  Target,
  TrendingUp,
  Users2,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import { IconStar } from '@tabler/icons-react';
import type { CSSProperties } from 'react';
import { cn } from '../kit/cn';

const Z = '\u200c';

export const HIGHLIGHT_ICONS: readonly { value: string; label: string; icon: LucideIcon }[] = [
  { value: 'users-2', label: 'کاربران', icon: Users2 },
  { value: 'alert-circle', label: 'هشدار', icon: AlertCircle },
  { value: 'messages-square', label: 'پیام', icon: MessagesSquare },
  { value: 'shopping-cart', label: 'خرید', icon: ShoppingCart },
  { value: 'archive', label: 'بایگانی', icon: Archive },
  { value: 'bell', label: 'اعلان', icon: Bell },
  { value: 'calendar', label: 'تقویم', icon: Calendar },
  { value: 'file-text', label: 'فایل', icon: FileText },
  { value: 'heart', label: 'علاقه', icon: Heart },
  { value: 'megaphone', label: 'اعلام', icon: Megaphone },
  { value: 'star', label: 'ستاره', icon: Star },
  { value: 'zap', label: 'برق', icon: Zap },
  { value: 'target', label: 'هدف', icon: Target },
  { value: 'trending-up', label: 'روند', icon: TrendingUp },
  { value: 'sparkles', label: 'درخشش', icon: Sparkles },
  { value: 'tag', label: 'تگ', icon: Tag },
];

export const HIGHLIGHT_COLOURS: readonly { value: string; label: string }[] = [
  { value: '#3b82f6', label: 'آبی' },
  { value: '#10b981', label: 'سبز' },
  { value: '#f59e0b', label: 'نارنجی' },
  { value: '#ef4444', label: 'قرمز' },
  { value: '#8b5cf6', label: 'بنفش' },
  { value: '#ec4899', label: 'صورتی' },
  { value: '#06b6d4', label: `فیروزه${Z}ای` },
  { value: '#84cc16', label: 'زرد-سبز' },
];

export const colourLabel = (colour: string) => HIGHLIGHT_COLOURS.find((choice) => choice.value === colour)?.label ?? colour;

// The administration falls back to the tag, the viewer to the application's highlights icon.
export function iconFor(name: string | null, fallback: 'admin' | 'viewer') {
  const known = HIGHLIGHT_ICONS.find((choice) => choice.value === name)?.icon;
  return known ?? (fallback === 'admin' ? Tag : IconStar);
}

export function HighlightIconTile({
  icon,
  color,
  alpha,
  fallback,
  className,
}: {
  icon: string | null;
  color: string | null;
  alpha: '20' | '25';
  fallback: 'admin' | 'viewer';
  className?: string;
}) {
  const Icon = iconFor(icon, fallback);
  const style: CSSProperties | undefined = color ? { backgroundColor: `${color}${alpha}`, color } : undefined;
  return (
    <span className={cn('flex size-7 shrink-0 items-center justify-center rounded-md', !color && 'bg-muted text-muted-foreground', className)} style={style}>
      <Icon className="size-4" aria-hidden="true" />
    </span>
  );
}
