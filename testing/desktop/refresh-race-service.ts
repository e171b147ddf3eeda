// The test service for the desktop refresh race: HTTPS on a free port with a certificate that
// the development build trusts, a signed-in session of the demo organisation's first person, and
// the token refreshes it has seen, kept in a file the test reads.
import { renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { DEMO_ORGANIZATIONS } from '../service/demo.ts';
import { startTestService } from '../service/server.ts';

const folder = process.argv[2];
if (!folder) throw new Error('usage: refresh-race-service.ts <folder>');

const service = await startTestService({ httpsPort: 0, certificatePath: join(folder, 'service.pem') });
const person = service.users[0]!;
const tokens = service.sessions.open(person.id);

// The first refresh is answered late, so that the window which did not send it is sure to have
// begun before the answer, however slowly a loaded machine schedules the two.
const HOLD_MS = 3_000;
service.faults.delayNext({ path: '/v1/auth/refresh', method: 'POST', ms: HOLD_MS });

// {count, firstAt, holdMs}: how many refreshes arrived, (to 20 ms) when the first one did, and
// how long its answer was held.
let counted = -1;
let firstAt: number | null = null;
const countRefreshes = () => {
  const count = service.requests.filter((request) => request.method === 'POST' && request.path === '/v1/auth/refresh').length;
  if (count === counted) return;
  counted = count;
  if (count > 0) firstAt ??= Date.now();
  writeFileSync(join(folder, 'refreshes.tmp'), JSON.stringify({ count, firstAt, holdMs: HOLD_MS }));
  renameSync(join(folder, 'refreshes.tmp'), join(folder, 'refreshes'));
};
countRefreshes();
setInterval(countRefreshes, 20);

const settings = {
  origin: service.httpsOrigin,
  organizationId: DEMO_ORGANIZATIONS[0]!.domain,
  accessToken: tokens.accessToken,
  refreshToken: tokens.refreshToken,
  userId: person.id,
};
writeFileSync(join(folder, 'service.json.tmp'), JSON.stringify(settings));
renameSync(join(folder, 'service.json.tmp'), join(folder, 'service.json'));

process.on('SIGTERM', () => void service.close().then(() => process.exit(0)));
