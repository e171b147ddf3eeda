// A node's icon, tinted by its category (folders by the folder accent).
import { FileAudioIcon, FileIcon, FileImageIcon, FileSpreadsheetIcon, FileTextIcon, FileVideoIcon, FolderIcon } from 'lucide-react';
import type { DriveNode } from './contracts';
import { accentOf, categoryOf } from './categories';

const ICONS = { image: FileImageIcon, audio: FileAudioIcon, video: FileVideoIcon, docx: FileTextIcon, excel: FileSpreadsheetIcon, pdf: FileTextIcon, other: FileIcon };

export function NodeIcon({ node, className }: { node: DriveNode; className?: string }) {
  const Icon = node.kind === 'folder' ? FolderIcon : ICONS[categoryOf(node)];
  return <Icon className={className} style={{ color: accentOf(node) }} aria-hidden="true" />;
}
