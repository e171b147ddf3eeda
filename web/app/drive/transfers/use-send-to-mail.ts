// Opening a new mail with a copy of a drive file; one preparation at a time.
import { onlineManager } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { apiErrorMessage } from '../../api/api-errors';
import { toast } from '../../kit/toast/toaster';
import { mimeTypeOf } from '../categories';
import type { DriveNode } from '../contracts';
import { destinationCompatibility } from './compatibility';
import { createDriveMailComposeSeed } from './file-transfer-service';
import { transferMessages as text } from './messages';

export function useSendToMail() {
  const running = useRef(new Set<string>());
  const [importing, setImporting] = useState(false);
  const navigate = useNavigate();

  const start = async (node: DriveNode) => {
    const compatibility = destinationCompatibility({ sizeBytes: node.sizeBytes, mimeType: mimeTypeOf(node) }, 'mail');
    if (!compatibility.enabled) {
      toast.error(compatibility.reason);
      return;
    }
    if (!onlineManager.isOnline()) {
      toast.error(text.offline);
      return;
    }
    if (running.current.size > 0) return;
    running.current.add(node.id);
    setImporting(true);
    const loading = toast.loading(text.preparingMail, { dismissible: false });
    try {
      const seed = await createDriveMailComposeSeed(node.id);
      void navigate('/panel/compose', { state: seed });
    } catch (error) {
      toast.error(apiErrorMessage(error));
    } finally {
      toast.dismiss(loading);
      running.current.delete(node.id);
      setImporting(false);
    }
  };

  return { importing, start };
}
