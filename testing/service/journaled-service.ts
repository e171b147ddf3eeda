// The test service as a child process whose notification log is journaled to a file, so a test
// can kill it outright (SIGKILL) and start it again with the log intact. It tells its parent where
// it listens and whom it signed in, and logs the frames its parent sends it.
import type { NotificationDelivery } from '../../web/app/contracts/notifications/deliveries';
import { demoUsers } from './demo.ts';
import { NotificationStream } from './notification-stream.ts';
import { startTestService } from './server.ts';

export type JournaledServiceCommand =
  | { type: 'push'; deliveries: NotificationDelivery[] }
  | { type: 'push-unreadable'; frameType: string; fields: Record<string, unknown> };

export type JournaledServiceReport =
  | { type: 'ready'; origin: string; personId: string; accessToken: string; loggedCursor: string }
  | { type: 'pushed'; cursors: string[] };

const journalPath = process.env.QIRO_STREAM_JOURNAL;
const personId = process.env.QIRO_STREAM_PERSON;
if (!journalPath || !personId || !process.send) {
  throw new Error('start this as a child process with QIRO_STREAM_JOURNAL and QIRO_STREAM_PERSON set');
}
const report = (message: JournaledServiceReport) => process.send?.(message);

const notifications = new NotificationStream({ journalPath });
// The journal's person is the first demo person under a fixed identifier.
const [first, ...others] = demoUsers();
const service = await startTestService({ port: Number(process.env.QIRO_STREAM_PORT ?? 0), notifications, users: [{ ...first!, id: personId }, ...others] });
process.on('message', (command: JournaledServiceCommand) => {
  if (command.type === 'push') {
    report({ type: 'pushed', cursors: command.deliveries.map((delivery) => notifications.pushEvent(personId, delivery)) });
  } else {
    report({ type: 'pushed', cursors: [notifications.pushUnreadable(personId, command.frameType, command.fields)] });
  }
});
report({
  type: 'ready',
  origin: service.origin,
  personId,
  accessToken: service.sessions.open(personId).accessToken,
  loggedCursor: notifications.currentCursor(personId),
});
