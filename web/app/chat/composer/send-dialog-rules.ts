// The send dialog's choices: how each file goes, the title, and the remembered "as files" choice.
export type SendChoice = 'photo' | 'video' | 'audio' | 'file';

export const SEND_AS_DOCUMENT_KEY = 'chat:sendAsDocument';

export function mediaChoice(file: { type: string }): SendChoice {
  if (file.type.startsWith('image/')) return 'photo';
  if (file.type.startsWith('video/')) return 'video';
  if (file.type.startsWith('audio/')) return 'audio';
  return 'file';
}

export const hasMediaForm = (file: { type: string }) => mediaChoice(file) !== 'file';

export function readSendAsDocument(): boolean {
  try {
    return localStorage.getItem(SEND_AS_DOCUMENT_KEY) === 'true';
  } catch {
    return false;
  }
}

export function rememberSendAsDocument(remember: boolean, allFiles: boolean): void {
  try {
    if (remember) localStorage.setItem(SEND_AS_DOCUMENT_KEY, allFiles ? 'true' : 'false');
    else localStorage.removeItem(SEND_AS_DOCUMENT_KEY);
  } catch {
    // The choice is a convenience.
  }
}

export function dialogTitleKey(choices: readonly SendChoice[]): 'none' | 'many' | SendChoice {
  if (choices.length === 0) return 'none';
  if (choices.length > 1) return 'many';
  return choices[0]!;
}
