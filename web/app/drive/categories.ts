// The file categories in their fixed order, with label and colour, and how a node is classed.
import { DRIVE_CATEGORIES, type DriveCategory, type DriveNode } from './contracts';

export const FOLDER_ACCENT = 'rgb(59 130 246)';

export const CATEGORY_TABLE: readonly { key: DriveCategory; label: string; colour: string }[] = [
  { key: 'image', label: 'تصاویر', colour: 'hsl(12 76% 61%)' },
  { key: 'audio', label: 'صدا', colour: 'hsl(173 58% 39%)' },
  { key: 'video', label: 'ویدیو', colour: 'hsl(197 37% 24%)' },
  { key: 'docx', label: 'Word', colour: 'hsl(43 74% 66%)' },
  { key: 'excel', label: 'Excel', colour: 'hsl(27 87% 67%)' },
  { key: 'pdf', label: 'PDF', colour: 'hsl(220 70% 50%)' },
  { key: 'other', label: 'سایر', colour: 'var(--muted-foreground)' },
];

const known: ReadonlySet<string> = new Set(DRIVE_CATEGORIES);

export function categoryOf(node: Pick<DriveNode, 'category'>): DriveCategory {
  return node.category && known.has(node.category) ? (node.category as DriveCategory) : 'other';
}

export function categoryEntry(key: DriveCategory) {
  return CATEGORY_TABLE.find((entry) => entry.key === key)!;
}

export const accentOf = (node: DriveNode) => (node.kind === 'folder' ? FOLDER_ACCENT : categoryEntry(categoryOf(node)).colour);

export const tileBorder = (accent: string) => `color-mix(in oklab, ${accent} 52%, hsl(var(--border)))`;

export const mimeTypeOf = (node: Pick<DriveNode, 'mimeType'>) => node.mimeType ?? 'application/octet-stream';
