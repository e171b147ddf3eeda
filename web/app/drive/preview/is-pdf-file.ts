export function isPdfFile(mimeType: string | null | undefined, fileName: string): boolean {
  const type = (mimeType ?? '').split(';', 1)[0]!.trim().toLowerCase();
  if (type !== '') return type === 'application/pdf';
  return fileName.toLowerCase().endsWith('.pdf');
}
