// A self-signed certificate for 127.0.0.1, made at start with the openssl program (Node cannot
// make certificates). A development build of the desktop host trusts exactly this certificate.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

export interface Certificate {
  key: string;
  cert: string;
}

export async function makeLoopbackCertificate(): Promise<Certificate> {
  const folder = await mkdtemp(join(tmpdir(), 'qiro-test-service-'));
  try {
    const keyFile = join(folder, 'key.pem');
    const certFile = join(folder, 'cert.pem');
    await run('openssl', [
      'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
      '-days', '30', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1',
      '-keyout', keyFile, '-out', certFile,
    ]);
    return { key: await readFile(keyFile, 'utf8'), cert: await readFile(certFile, 'utf8') };
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}

// Only the public certificate is written; the key stays in the process.
export async function publishCertificate(certificate: Certificate, path: string): Promise<void> {
  await writeFile(path, certificate.cert, { mode: 0o644 });
}
