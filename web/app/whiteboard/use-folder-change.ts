// A folder created, renamed or deleted from the list or the sidebar: a refused change says why and
// stays with its dialog; a done one refreshes every view of the tree before it is announced.
import { useQueryClient } from '@tanstack/react-query';
import { apiErrorMessage } from '../api/api-errors';
import { toast } from '../kit/toast/toaster';
import { hierarchyChanged } from './hierarchy';

export function useFolderChange() {
  const client = useQueryClient();
  return async (work: () => Promise<unknown>, message: string) => {
    try {
      await work();
    } catch (error) {
      toast.error(apiErrorMessage(error));
      throw error;
    }
    await hierarchyChanged(client, { broadcast: true });
    toast.success(message);
  };
}
