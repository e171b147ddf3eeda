// What the edit dialog may save: the field errors and only the fields that changed.
import type { ChatConversation, UpdateConversationBody } from '../../contracts/chat';
import { DESCRIPTION_MAX, NAME_MAX } from '../list/NewConversationDialog';
import { infoPanelMessages as text } from './messages';

export const NAME_FIELD_MAX = 100;
export const DESCRIPTION_FIELD_MAX = 320;

export interface EditForm {
  name: string;
  description: string;
  isOfficial: boolean;
}

export interface EditErrors {
  name: string | null;
  description: string | null;
}

export function editErrors(form: EditForm): EditErrors {
  const name = form.name.trim();
  return {
    name: name.length === 0 ? text.nameEmpty : name.length > NAME_MAX ? text.tooLong(NAME_MAX) : null,
    description: form.description.trim().length > DESCRIPTION_MAX ? text.tooLong(DESCRIPTION_MAX) : null,
  };
}

type Edited = Pick<ChatConversation, 'type' | 'name' | 'description' | 'isOfficial'>;

export function changedFields(conversation: Edited, form: EditForm, canCurate: boolean): UpdateConversationBody {
  const changes: UpdateConversationBody = {};
  const name = form.name.trim();
  const description = form.description.trim();
  if (name !== (conversation.name ?? '').trim()) changes.name = name;
  if (description !== (conversation.description ?? '').trim()) changes.description = description;
  if (conversation.type === 'channel' && canCurate && form.isOfficial !== conversation.isOfficial) changes.isOfficial = form.isOfficial;
  return changes;
}
