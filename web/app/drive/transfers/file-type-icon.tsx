// A picked file's icon by its type, then by its name's extension.
import { FileArchiveIcon, FileIcon, FileImageIcon, FileMusicIcon, FileSpreadsheetIcon, FileTextIcon, FileVideoIcon, type LucideProps } from 'lucide-react';

export const isImageFile = (file: { type: string }) => file.type.startsWith('image/');

export function fileTypeIconOf(file: { type: string; name: string }) {
  const type = file.type.toLowerCase();
  const dot = file.name.lastIndexOf('.');
  const extension = dot >= 0 ? file.name.slice(dot + 1).toLowerCase() : '';
  if (type.startsWith('image/')) return FileImageIcon;
  if (type.includes('pdf') || type.includes('word') || extension === 'doc' || extension === 'docx') return FileTextIcon;
  if (type.includes('excel') || extension === 'xls' || extension === 'xlsx') return FileSpreadsheetIcon;
  if (type.includes('zip') || extension === 'zip' || extension === 'rar') return FileArchiveIcon;
  if (type.includes('video')) return FileVideoIcon;
  if (type.includes('audio')) return FileMusicIcon;
  return FileIcon;
}

export function FileTypeIcon({ file, ...props }: { file: { type: string; name: string } } & LucideProps) {
  const Icon = fileTypeIconOf(file);
  return <Icon aria-hidden="true" {...props} />;
}
