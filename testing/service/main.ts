// Starts the test service for a person: fixed ports, the built web application when there is
// one, the demo organisation lived in, and the demo sign-ins printed.
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { seedDemoContent } from './demo-content.ts';
import { startTestService } from './server.ts';

const port = Number(process.env.QIRO_TEST_SERVICE_PORT ?? 5180);
const httpsPort = Number(process.env.QIRO_TEST_SERVICE_HTTPS_PORT ?? port + 1);
const webRoot = resolve(import.meta.dirname, '../../web/dist');

const service = await startTestService({
  port,
  httpsPort,
  ...(existsSync(webRoot) ? { webRoot } : {}),
  log: (line) => console.log(`test service: ${line}`),
});
await seedDemoContent(service);
const [user] = service.users;
console.log(`test service: ${service.origin} and ${service.httpsOrigin}`);
if (existsSync(webRoot)) console.log(`web application: ${service.origin}/`);
if (process.env.QIRO_DEV_CERTIFICATE) console.log(`certificate: ${process.env.QIRO_DEV_CERTIFICATE}`);
if (user) console.log(`demo organisation: demo.qiro.test, sign in as ${user.email} with the password ${user.password}`);
const colleagues = service.users.filter((person) => person !== user && person.email.endsWith('@demo.qiro.test'));
for (const colleague of colleagues) {
  const note = colleague.mustChangePassword ? ' (must change the password first)' : '';
  console.log(`  colleague: ${colleague.fullName}, sign in as ${colleague.email} with the same password${note}`);
}
const second = service.users.find((person) => person.email.endsWith('@second.qiro.test'));
if (second) console.log(`second organisation: second.qiro.test, sign in as ${second.email} with the same password`);
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.on(signal, () => void service.close().then(() => process.exit(0)));
}
