// Prints what Node's URL makes of every case of a table, as one JSON array, so the native
// parser can be compared with it. Usage: node base_url_node.mjs CASES.json
import { readFileSync } from "node:fs";

const cases = JSON.parse(readFileSync(process.argv[2], "utf8"));
const results = cases.map(({ url }) => {
  try {
    const parsed = new URL(url);
    const { href, protocol, username, password, hostname, port, pathname, search, hash } = parsed;
    return { url, ok: true, href, protocol, username, password, hostname, port, pathname, search, hash };
  } catch {
    return { url, ok: false };
  }
});
process.stdout.write(JSON.stringify(results));
