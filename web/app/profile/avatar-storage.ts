// Avatar pictures: checked, then sent straight to the storage service with a ticket from the
// service (not through the API client), and deleted by their address. Failures are values whose
// text is ready to show; the console gets the status and the service's code, never a request.
import { apiErrorCode, apiErrorMessage, apiErrorStatus } from '../api/api-errors';
import { AVATAR_MAX_BYTES, AVATAR_TYPES, type AvatarUploadTicket } from '../contracts/profile';
import { deleteAvatarRequest, requestGroupAvatarTicket, requestUserAvatarTicket } from './profile-endpoints';
import { profileMessages as text } from './messages';

export type AvatarResult = { ok: true; url: string } | { ok: false; message: string };
export type AvatarDeletion = { ok: true } | { ok: false; message: string };

type AvatarType = (typeof AVATAR_TYPES)[number];

export const avatarTypeOf = (file: File) => file.type.trim().toLowerCase();
const isAvatarType = (type: string): type is AvatarType => (AVATAR_TYPES as readonly string[]).includes(type);

const failureSummary = (error: unknown) => ({ status: apiErrorStatus(error), code: apiErrorCode(error) });

async function uploadWith(file: File, requestTicket: (type: AvatarType, size: number) => Promise<AvatarUploadTicket>): Promise<AvatarResult> {
  const type = avatarTypeOf(file);
  if (!isAvatarType(type)) return { ok: false, message: text.avatarTypeRefused };
  if (file.size > AVATAR_MAX_BYTES) return { ok: false, message: text.fileTooLarge };
  let ticket: AvatarUploadTicket;
  try {
    ticket = await requestTicket(type, file.size);
  } catch (error) {
    console.error('Presign error:', failureSummary(error));
    return { ok: false, message: `${text.avatarUploadFailedPrefix}${apiErrorMessage(error)}` };
  }
  let response: Response;
  try {
    response = await fetch(ticket.uploadUrl, { method: ticket.method, headers: ticket.headers, body: file });
  } catch (error) {
    console.error('Upload transport error:', error instanceof Error ? error.name : 'unknown');
    return { ok: false, message: text.avatarTransportFailed };
  }
  if (!response.ok) {
    console.error('Upload error:', response.status, await response.text().catch(() => ''));
    return { ok: false, message: `${text.avatarUploadFailedPrefix}${response.status}` };
  }
  return { ok: true, url: ticket.publicUrl };
}

export function uploadUserAvatar(file: File): Promise<AvatarResult> {
  return uploadWith(file, (contentType, contentLength) => requestUserAvatarTicket.request({ contentType, contentLength }));
}

export function uploadGroupAvatar(file: File, groupId: string): Promise<AvatarResult> {
  return uploadWith(file, (contentType, contentLength) => requestGroupAvatarTicket.request(groupId, { contentType, contentLength }));
}

export async function deleteAvatar(address: string): Promise<AvatarDeletion> {
  try {
    await deleteAvatarRequest.request({ url: address });
    return { ok: true };
  } catch (error) {
    console.error('Error deleting avatar:', failureSummary(error));
    return { ok: false, message: `${text.avatarDeleteFailedPrefix}${apiErrorMessage(error)}` };
  }
}
