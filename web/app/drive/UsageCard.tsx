import { formatBytesInText } from '../format/bytes';
import type { DriveUsage } from './contracts';
import { driveMessages as text } from './messages';
import { usagePercent, usageSegments } from './usage';

const RADIUS = 52;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

export function UsageCard({ usage }: { usage: DriveUsage }) {
  const percent = usagePercent(usage);
  const segments = usageSegments(usage);
  return (
    <section className="flex flex-col gap-3 rounded-lg border p-4" aria-label={text.usageTitle}>
      <h3 className="font-medium">{text.usageTitle}</h3>
      <div className="relative mx-auto size-[120px]">
        <svg viewBox="0 0 120 120" className="size-full -rotate-90" aria-hidden="true">
          <circle cx="60" cy="60" r={RADIUS} fill="none" strokeWidth="10" className="stroke-muted" />
          <circle cx="60" cy="60" r={RADIUS} fill="none" strokeWidth="10" stroke="hsl(220 70% 50%)" strokeDasharray={CIRCUMFERENCE} strokeDashoffset={CIRCUMFERENCE * (1 - percent / 100)} strokeLinecap="round" />
        </svg>
        <div className="absolute inset-0 flex flex-col items-center justify-center">
          <span className="text-xl font-bold" data-testid="drive-usage-percent">
            {Math.round(percent)}٪
          </span>
          <span className="text-xs text-muted-foreground">{text.ofQuota}</span>
        </div>
      </div>
      <p className="text-center text-sm" data-testid="drive-usage-line">
        {text.usedOf(formatBytesInText(usage.usedBytes), formatBytesInText(usage.quotaBytes))}
      </p>
      <h4 className="text-sm text-muted-foreground">{text.shareOfUsage}</h4>
      {segments.length === 0 ? (
        <p className="text-sm text-muted-foreground">{text.noFilesYet}</p>
      ) : (
        <>
          {usage.usedBytes > 0 && (
            <div className="h-2 w-full overflow-hidden rounded-full bg-muted">
              <div className="flex h-full" style={{ width: `${usage.quotaBytes > 0 ? percent : 100}%` }} data-testid="drive-usage-bar">
                {segments.map((segment) => (
                  <div key={segment.key} title={segment.title} style={{ flexGrow: segment.bytes, background: segment.colour }} />
                ))}
              </div>
            </div>
          )}
          <ul className="flex flex-wrap gap-3 text-xs">
            {segments.map((segment) => (
              <li key={segment.key} className="flex items-center gap-1" title={segment.title}>
                <span className="size-2 rounded-full" style={{ background: segment.colour }} aria-hidden="true" />
                {segment.label}
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
