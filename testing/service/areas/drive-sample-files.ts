// Small files the drive is seeded with: PDFs made here (one page per text, Helvetica), one of
// them under the standard security handler (RC4, 40-bit key, revision 2) with a user password.
import { createHash } from 'node:crypto';

const PADDING = Buffer.from('28bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e802f0ca9fe6453697a', 'hex');

function rc4(key: Buffer, data: Buffer): Buffer {
  const s = Array.from({ length: 256 }, (_, i) => i);
  let j = 0;
  for (let i = 0; i < 256; i++) {
    j = (j + s[i]! + key[i % key.length]!) & 0xff;
    [s[i], s[j]] = [s[j]!, s[i]!];
  }
  const out = Buffer.alloc(data.length);
  let i = 0;
  j = 0;
  for (let n = 0; n < data.length; n++) {
    i = (i + 1) & 0xff;
    j = (j + s[i]!) & 0xff;
    [s[i], s[j]] = [s[j]!, s[i]!];
    out[n] = data[n]! ^ s[(s[i]! + s[j]!) & 0xff]!;
  }
  return out;
}

const md5 = (...parts: Buffer[]) => createHash('md5').update(Buffer.concat(parts)).digest();
const padded = (password: string) => Buffer.concat([Buffer.from(password, 'latin1'), PADDING]).subarray(0, 32);

interface Security {
  fileKey: Buffer;
  dictionary: string;
}

function security(userPassword: string, ownerPassword: string, id: Buffer): Security {
  const permissions = -4;
  const ownerValue = rc4(md5(padded(ownerPassword)).subarray(0, 5), padded(userPassword));
  const p = Buffer.alloc(4);
  p.writeInt32LE(permissions);
  const fileKey = md5(padded(userPassword), ownerValue, p, id).subarray(0, 5);
  const userValue = rc4(fileKey, PADDING);
  return {
    fileKey,
    dictionary: `<< /Filter /Standard /V 1 /R 2 /O <${ownerValue.toString('hex')}> /U <${userValue.toString('hex')}> /P ${permissions} >>`,
  };
}

function objectKey(fileKey: Buffer, number: number): Buffer {
  const suffix = Buffer.from([number & 0xff, (number >> 8) & 0xff, (number >> 16) & 0xff, 0, 0]);
  return md5(fileKey, suffix).subarray(0, 10);
}

const escapeText = (text: string) => text.replace(/[\\()]/g, (c) => `\\${c}`);

export function makePdf(pageTexts: string[], userPassword?: string): Buffer {
  const id = createHash('md5').update(pageTexts.join('\n') + (userPassword ?? '')).digest();
  const secured = userPassword === undefined ? null : security(userPassword, `${userPassword}-owner`, id);
  const pageCount = pageTexts.length;
  // 1 catalog, 2 pages, 3 font, then a page and its content stream per text, then the encryption dictionary.
  const objects: (string | Buffer)[] = [];
  const kids = pageTexts.map((_, index) => `${4 + index * 2} 0 R`).join(' ');
  objects.push('<< /Type /Catalog /Pages 2 0 R >>');
  objects.push(`<< /Type /Pages /Kids [${kids}] /Count ${pageCount} >>`);
  objects.push('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>');
  pageTexts.forEach((text, index) => {
    const contentNumber = 5 + index * 2;
    objects.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 3 0 R >> >> /Contents ${contentNumber} 0 R >>`);
    let stream: Buffer = Buffer.from(`BT /F1 24 Tf 30 100 Td (${escapeText(text)}) Tj ET`, 'latin1');
    if (secured) stream = rc4(objectKey(secured.fileKey, contentNumber), stream);
    objects.push(Buffer.concat([Buffer.from(`<< /Length ${stream.length} >>\nstream\n`, 'latin1'), stream, Buffer.from('\nendstream', 'latin1')]));
  });
  if (secured) objects.push(secured.dictionary);

  const chunks: Buffer[] = [Buffer.from('%PDF-1.4\n%\xe2\xe3\xcf\xd3\n', 'latin1')];
  const offsets: number[] = [];
  let length = chunks[0]!.length;
  objects.forEach((body, index) => {
    offsets.push(length);
    const chunk = Buffer.concat([Buffer.from(`${index + 1} 0 obj\n`, 'latin1'), Buffer.from(body as never), Buffer.from('\nendobj\n', 'latin1')]);
    chunks.push(chunk);
    length += chunk.length;
  });
  const xref = ['xref', `0 ${objects.length + 1}`, '0000000000 65535 f ', ...offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n `)].join('\n');
  const encrypt = secured ? ` /Encrypt ${objects.length} 0 R` : '';
  const trailer = `\ntrailer\n<< /Size ${objects.length + 1} /Root 1 0 R${encrypt} /ID [<${id.toString('hex')}> <${id.toString('hex')}>] >>\nstartxref\n${length}\n%%EOF\n`;
  chunks.push(Buffer.from(xref + trailer, 'latin1'));
  return Buffer.concat(chunks);
}

// The password of the seeded protected PDF; a test value of the demo data, not a secret.
export const SAMPLE_PDF_PASSWORD = 'qiro-sample';

export function sampleFiles(): { name: string; mimeType: string; bytes: Buffer }[] {
  return [
    { name: 'guide.pdf', mimeType: 'application/pdf', bytes: makePdf(['Page one', 'Page two', 'Page three']) },
    { name: 'protected.pdf', mimeType: 'application/pdf', bytes: makePdf(['Secret page'], SAMPLE_PDF_PASSWORD) },
    { name: 'notes.txt', mimeType: 'text/plain', bytes: Buffer.from('یادداشت نمونه\n', 'utf8') },
  ];
}
