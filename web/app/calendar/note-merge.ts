// A day note that was changed elsewhere while this page edited it: both are kept. The stored
// note stays whole and the paragraphs of this edit it lacks follow it; what this edit removed
// stays, since nothing is wiped on a guess. The person tidies the result.
import { htmlFragmentText } from '../rich-text/text';

function blocksOf(html: string): string[] {
  const body = new DOMParser().parseFromString(html, 'text/html').body;
  return [...body.childNodes].map((node) => (node instanceof Element ? node.outerHTML : (node.textContent ?? ''))).filter((block) => block.trim() !== '');
}

export function mergeDayNotes(stored: string, mine: string): string {
  if (htmlFragmentText(stored).trim() === '') return mine;
  if (htmlFragmentText(mine).trim() === '') return stored;
  const kept = new Set(blocksOf(stored));
  const added = blocksOf(mine).filter((block) => !kept.has(block));
  return added.length === 0 ? stored : stored + added.join('');
}
