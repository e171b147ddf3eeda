// After a change in the drive every listing is stale; most changes move the usage too.
import type { QueryClient } from '@tanstack/react-query';
import { listDriveNodes, readDriveUsage } from './endpoints';

export const LISTING_PREFIX = listDriveNodes.queryKey();

export function invalidateDrive(client: QueryClient, { usage = true } = {}): Promise<void> {
  return Promise.all([
    client.invalidateQueries({ queryKey: LISTING_PREFIX }),
    usage ? client.invalidateQueries({ queryKey: readDriveUsage.queryKey() }) : undefined,
  ]).then(() => undefined);
}
