// The text of an HTML fragment, read by an inert parser: nothing of it loads, runs or reaches the
// live document.
export function htmlFragmentText(html: string): string {
  return new DOMParser().parseFromString(html, 'text/html').body.textContent ?? '';
}
