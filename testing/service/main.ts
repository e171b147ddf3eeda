import { startTestService } from './server.ts';

const port = Number(process.env.QIRO_TEST_SERVICE_PORT ?? 5180);
const service = await startTestService({ port });
console.log(`test service: ${service.origin}`);
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.on(signal, () => void service.close().then(() => process.exit(0)));
}
