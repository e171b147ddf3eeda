// The path a new group is created under. A name the service can derive a path from sends none;
// one it cannot (a name in Persian letters only) gets a random one.
import { GROUP_PATH_PATTERN } from '../contracts/admin';

export function slugOfGroupName(name: string): string {
  return name
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/-+/g, '-')
    .replace(/^-/, '')
    .replace(/-$/, '');
}

export function groupPathFor(name: string, randomId: () => string = () => crypto.randomUUID()): string | undefined {
  return GROUP_PATH_PATTERN.test(slugOfGroupName(name)) ? undefined : `g-${randomId()}`;
}
