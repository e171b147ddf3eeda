// Fetching a PDF's bytes from an address that is resolved afresh for every attempt.
import { previewMessages as text } from './messages';

export class PdfFetchError extends Error {
  readonly status?: number;

  constructor(message: string, status?: number) {
    super(message);
    this.name = 'PdfFetchError';
    if (status !== undefined) this.status = status;
  }
}

export async function fetchPdfBytes(resolveUrl: () => Promise<string>, signal: AbortSignal, fetcher: typeof fetch = fetch): Promise<Uint8Array> {
  let url: string;
  try {
    url = await resolveUrl();
  } catch (error) {
    if (signal.aborted) throw error;
    throw new PdfFetchError(text.fetchFailed);
  }
  let response: Response;
  try {
    response = await fetcher(url, { signal });
  } catch (error) {
    if (signal.aborted) throw error;
    throw new PdfFetchError(text.fetchFailed);
  }
  if (!response.ok) throw new PdfFetchError(text.unavailable, response.status);
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (bytes.length === 0) throw new PdfFetchError(text.empty);
  return bytes;
}
