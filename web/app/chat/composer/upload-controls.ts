// Cancel and retry of the uploads behind an optimistic message's attachments, by local id, for
// whatever draws those attachments.
export interface UploadControl {
  cancel(): void;
  retry(): void;
}

const controls = new Map<string, UploadControl>();

export const setUploadControl = (localId: string, control: UploadControl) => void controls.set(localId, control);
export const getUploadControl = (localId: string): UploadControl | undefined => controls.get(localId);
export const clearUploadControl = (localId: string) => void controls.delete(localId);
