// The panel's side of the tray for a desktop test: the stand-in StatusNotifierWatcher on the
// session bus (the shell's own test script), and the exported menu read and clicked with gdbus.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { resolve } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const FAKE_WATCHER = resolve(import.meta.dirname, '../../../src/platform/platform_tray_fake_watcher.py');
const BADGE_PIXELS = resolve(import.meta.dirname, 'badge_pixels.py');

// The picture the indicator points the panel at: IconThemePath/IconName.png, decoded.
export interface TrayPicture {
  name: string;
  width: number;
  height: number;
  // Pixels in the badge's red.
  badgePixels: number;
  digest: string;
}

export interface TrayPanel {
  // Clicks the item with this label in the menu of the indicator that registered last.
  click(label: string): Promise<void>;
  // The labels of the menu's items, top to bottom.
  labels(): Promise<string[]>;
  // A text property of the indicator, e.g. Title or IconName.
  property(name: string): Promise<string>;
  picture(): Promise<TrayPicture>;
  stop(): void;
}

// gdbus prints a text property as <'…'>, with characters outside ASCII it cannot show as \uXXXX.
const textOf = (printed: string) =>
  (/<'((?:[^'\\]|\\.)*)'>/.exec(printed)?.[1] ?? '').replace(/\\u([0-9a-fA-F]{4})/g, (_, code: string) => String.fromCharCode(parseInt(code, 16)));

async function gdbus(destination: string, path: string, method: string, ...args: string[]): Promise<string> {
  const { stdout } = await run('gdbus', ['call', '--session', '--dest', destination, '--object-path', path, '--method', method, '--', ...args]);
  return stdout;
}

export async function startTrayPanel(environment: NodeJS.ProcessEnv): Promise<TrayPanel> {
  const watcher: ChildProcess = spawn('/usr/bin/python3', [FAKE_WATCHER], { env: environment, stdio: ['ignore', 'pipe', 'inherit'] });
  const items: string[] = [];
  let ready!: () => void;
  const started = new Promise<void>((done) => (ready = done));
  let buffer = '';
  watcher.stdout?.on('data', (chunk: Buffer) => {
    buffer += chunk.toString();
    for (let end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 1);
      if (line === 'ready') ready();
      if (line.startsWith('item ')) items.push(line.slice(5));
    }
  });
  await started;
  const lastItem = () => {
    const item = items.at(-1);
    if (!item) throw new Error('no indicator registered with the panel');
    const [bus = '', itemPath = ''] = item.split(' ');
    return { item, bus, itemPath };
  };
  const property = async (name: string) => {
    const { bus, itemPath } = lastItem();
    return textOf(await gdbus(bus, itemPath, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', name));
  };
  const menuLayout = async () => {
    const { item, bus, itemPath } = lastItem();
    const menu = /objectpath '([^']+)'/.exec(
      await gdbus(bus, itemPath, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'Menu'),
    )?.[1];
    if (!menu) throw new Error(`the indicator ${item} names no menu`);
    return { bus, menu, layout: await gdbus(bus, menu, 'com.canonical.dbusmenu.GetLayout', '0', '-1', '[]') };
  };
  return {
    labels: async () => [...(await menuLayout()).layout.matchAll(/'label': <'([^']*)'>/g)].map((match) => match[1]!),
    click: async (label) => {
      // The page sends the tray a new menu whenever what it shows changes; an item read just
      // before that is gone, and the click goes to the item of the menu shown now.
      for (let attempt = 1; ; attempt++) {
        const { bus, menu, layout } = await menuLayout();
        const id = new RegExp(`\\((\\d+), \\{[^}]*'label': <'${label}'>`).exec(layout)?.[1];
        if (!id) throw new Error(`no menu item "${label}" in ${layout}`);
        try {
          return void (await gdbus(bus, menu, 'com.canonical.dbusmenu.Event', id, 'clicked', '<"">', '0'));
        } catch (error) {
          if (attempt === 5 || !String(error).includes('does not refer to a menu item')) throw error;
          await new Promise((done) => setTimeout(done, 200));
        }
      }
    },
    property,
    picture: async () => {
      const [name, folder] = await Promise.all([property('IconName'), property('IconThemePath')]);
      const { stdout } = await run('/usr/bin/python3', [BADGE_PIXELS, resolve(folder, `${name}.png`)], { env: environment });
      const [width = '', height = '', badgePixels = '', digest = ''] = stdout.trim().split(' ');
      return { name, width: Number(width), height: Number(height), badgePixels: Number(badgePixels), digest };
    },
    stop: () => void watcher.kill('SIGTERM'),
  };
}
