// Emoji and link rewriting of 10,000 chat-sized sanitised bodies, as a message list renders them.
// Not part of the test run: npx tsx web/app/emoji/bench/rewrite-throughput.ts
import { performance } from 'node:perf_hooks';
import { resolveEmojiConfig } from '../config';
import { linkifyHtml, rewriteEmojiHtml } from '../emoji-html';

const MESSAGES = 10_000;
const config = resolveEmojiConfig();
const samples = [
  '<p dir="auto">سلام 😀 جلسه ساعت ۱۰ در https://meet.example.test/room/42 برگزار می‌شود 👍🏽</p>',
  '<p dir="auto">see docs.example.test/guide?x=1&amp;y=2 and <code>npm run build</code> ❤️</p>',
  '<p dir="rtl">@علی لطفاً فایل را بررسی کن 🙏</p><ul><li dir="rtl">مورد اول</li><li dir="rtl">مورد دوم 🇮🇷</li></ul>',
  '<p dir="auto">ok</p>',
];
// Distinct bodies, so no answer is reused between messages.
const bodies = Array.from({ length: MESSAGES }, (_, index) => samples[index % samples.length]!.replace('</p>', ` #${index}</p>`));

function run(): number {
  const started = performance.now();
  let length = 0;
  for (const body of bodies) length += rewriteEmojiHtml(config, linkifyHtml(body)).length;
  const elapsed = performance.now() - started;
  if (length === 0) throw new Error('nothing was rewritten');
  return elapsed;
}

run();
const elapsed = run();
console.log(`${MESSAGES} messages in ${elapsed.toFixed(1)} ms: ${((elapsed / MESSAGES) * 1000).toFixed(1)} µs per message`);
