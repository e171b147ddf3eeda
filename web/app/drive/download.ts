// Downloading a drive file: a fresh short-lived address, handed to the download helper.
import { triggerCrossOriginDownload } from '../../desktop/cross-origin-download';
import { readDriveNodeAddress } from './endpoints';

export const driveFileAddress = (nodeId: string) => readDriveNodeAddress.request(nodeId).then(({ url }) => url);

export async function downloadDriveFile(nodeId: string, name: string): Promise<void> {
  await triggerCrossOriginDownload(await driveFileAddress(nodeId), name);
}
