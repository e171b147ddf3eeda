// The phases of an attachment upload and how they read.
import { toPersianDigits } from '../../format/digits';
import { composerMessages as text } from '../messages';

export type UploadStatus = 'preparing' | 'uploading' | 'processing' | 'done' | 'error' | 'canceled';

export const isInFlight = (status: UploadStatus) => status === 'preparing' || status === 'uploading' || status === 'processing';
export const isIndeterminate = (status: UploadStatus) => status === 'preparing' || status === 'processing';
export const isCancelable = (status: UploadStatus) => status === 'preparing' || status === 'uploading';

export function phaseLabel(status: UploadStatus, progress: number): string {
  if (status === 'preparing') return text.preparing;
  if (status === 'processing') return text.processing;
  if (status === 'error') return text.uploadError;
  if (status === 'uploading') return `${toPersianDigits(Math.round(Math.min(1, Math.max(0, progress)) * 100))}٪`;
  return '';
}

const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

function unitOf(bytes: number): number {
  let unit = 0;
  while (bytes >= 1024 ** (unit + 1) && unit < UNITS.length - 1) unit += 1;
  return unit;
}

function amountIn(bytes: number, unit: number): string {
  const value = Math.max(0, bytes) / 1024 ** unit;
  return unit === 0 || value >= 10 ? String(Math.round(value)) : value.toFixed(1);
}

// Both amounts in the total's unit: "1.5 of 4.0 MB".
export function byteProgressLabel(done: number, total: number): string {
  const unit = unitOf(total);
  return `${amountIn(done, unit)} of ${amountIn(total, unit)} ${UNITS[unit]}`;
}
