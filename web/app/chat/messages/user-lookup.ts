// One person by id, for the mention card. Requests for one id share a fetch; a failure is none.
import { defineEndpoint } from '../../api/endpoints';
import { directoryUserSchema } from '../../contracts/people';
import type { DirectoryPerson } from '../list/conversation-rules';
import { mentionUserCache } from '../composer/mention-source';
import { isUuid } from './bubble-rules';

export const getUser = defineEndpoint({
  operation: 'getUser',
  method: 'GET',
  path: '/v1/users/{userId}',
  answer: directoryUserSchema,
});

const inFlight = new Map<string, Promise<DirectoryPerson | null>>();

// A data-id from message HTML is someone else's text: only a UUID is ever put into the path.
export function lookUpUser(id: string): Promise<DirectoryPerson | null> {
  if (!isUuid(id)) return Promise.resolve(null);
  const cached = mentionUserCache.get(id);
  if (cached) return Promise.resolve(cached);
  const running = inFlight.get(id);
  if (running) return running;
  const request = getUser
    .request(id)
    .then(({ id: found, fullName, avatarUrl }) => {
      const person = { id: found, fullName: fullName ?? null, avatarUrl: avatarUrl ?? null };
      mentionUserCache.set(found, person);
      return person;
    })
    .catch(() => null)
    .finally(() => inFlight.delete(id));
  inFlight.set(id, request);
  return request;
}
