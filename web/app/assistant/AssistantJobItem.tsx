// One request of the thread: the prompt as a bubble, then the thinking line or the reply.
import type { AssistantJob } from './assistant-store';
import { ReasoningIndicator } from './ReasoningIndicator';

export function AssistantJobItem({ job }: { job: AssistantJob }) {
  const waiting = (job.status === 'pending' || job.status === 'running') && job.reply === undefined && job.error === undefined;
  return (
    <article data-job-status={job.status} className="flex flex-col gap-3">
      <p className="max-w-[85%] self-start rounded-2xl bg-muted px-4 py-2 text-sm whitespace-pre-wrap">{job.prompt}</p>
      {waiting ? (
        <ReasoningIndicator />
      ) : (
        <div className="flex flex-col gap-1 text-sm">
          {job.reply !== undefined && (
            <p data-slot="assistant-reply" className="whitespace-pre-wrap">
              {job.reply}
            </p>
          )}
          {job.error !== undefined && <p className="whitespace-pre-wrap text-destructive">{job.error}</p>}
        </div>
      )}
    </article>
  );
}
