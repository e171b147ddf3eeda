// Mounted once at the application root, so that queued requests progress on every page.
import { useAtomValue } from 'jotai';
import { useEffect } from 'react';
import { assistantJobsAtom, runAssistantQueueStep } from './assistant-store';

export function AssistantJobRunner() {
  const jobs = useAtomValue(assistantJobsAtom);
  useEffect(() => runAssistantQueueStep(), [jobs]);
  return null;
}
