// @vitest-environment node
// Persian joins the plural suffix and the verb prefix to their word with a zero-width non-joiner;
// a plain space there splits one word in two on screen.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { expect, it } from 'vitest';

const WEB = resolve(import.meta.dirname, '../..');
const LETTER = '\\u0600-\\u06FF';
const SPLIT_FORMS = [
  new RegExp(`(?<![${LETTER}])ن?می [${LETTER}]`, 'u'),
  new RegExp(`[${LETTER}] (?:ها|های|هایی|هایم|هایت|هایش|هایمان|هایتان|هایشان)(?![${LETTER}])`, 'u'),
];
// Modules that hold texts shown to people.
const MESSAGE_MODULE = /(?:^|[\\/])(?:messages|area-catalogue|account-nav-items)\.ts$/;

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'node_modules' || entry.name === 'dist' ? [] : sourceFiles(path);
    return MESSAGE_MODULE.test(path) ? [path] : [];
  });
}

it('no message module splits a joined Persian form with a plain space', () => {
  const modules = ['app', 'desktop', 'notifications'].flatMap((folder) => sourceFiles(join(WEB, folder)));
  expect(modules.length).toBeGreaterThanOrEqual(10);
  const split = modules.flatMap((path) =>
    readFileSync(path, 'utf8')
      .split('\n')
      .flatMap((line, index) => (SPLIT_FORMS.some((form) => form.test(line)) ? [`${relative(WEB, path)}:${index + 1}: ${line.trim()}`] : [])),
  );
  expect(split).toEqual([]);
  const flags = (text: string) => SPLIT_FORMS.some((form) => form.test(text));
  expect(['مدیریت اعلان ها', 'شما می توانید', 'نمی شود'].map(flags)).toEqual([true, true, true]);
  expect(['مدیریت اعلان\u200cها', 'شما می\u200cتوانید', 'هایلایت', 'کاربران و گروه\u200cها'].map(flags)).toEqual([false, false, false, false]);
});
