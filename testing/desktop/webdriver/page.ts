// What a person sees in the driven window, found the way a person finds it: fields by their
// label, buttons and menu items by their name, text by its words.
import { writeFile } from 'node:fs/promises';
import { By, Origin, type WebDriver, type WebElement } from 'selenium-webdriver';

const WAIT_MS = 20_000;

// A condition asked while the document is being replaced may fail; that is a "not yet".
function settled(condition: () => Promise<boolean>): () => Promise<boolean> {
  return () => condition().catch(() => false);
}

// In the page: the visible elements of `selector` whose accessible name (aria-label, the
// associated labels, else the text) is `name`.
const FIND_BY_NAME = `
  const [selector, name] = arguments;
  const nameOf = (element) => {
    const label = element.getAttribute('aria-label');
    if (label) return label.trim();
    const labels = element.labels ? [...element.labels].map((l) => l.textContent.trim()).filter(Boolean) : [];
    if (labels.length) return labels.join(' ');
    return element.textContent.trim();
  };
  // An item whose name sits beside a picture (an avatar's initials) is found by its text part.
  const hasNamedPart = (element) => [...element.querySelectorAll('span')].some((part) => part.textContent.trim() === name);
  return [...document.querySelectorAll(selector)].filter(
    (element) => element.getClientRects().length > 0 && (nameOf(element) === name || hasNamedPart(element)));
`;

// In the page: the centre of the element (or of the first match of a selector) once it has
// stopped moving: no running animation or transition on it or what holds it, and the same place
// two frames later; null while it is missing or moving.
const STILL_CENTER = `
  const [wanted] = arguments;
  const done = arguments[arguments.length - 1];
  const element = typeof wanted === 'string' ? document.querySelector(wanted) : wanted;
  if (!element) return done(null);
  const place = () => JSON.stringify(element.getBoundingClientRect());
  const moving = () => document.getAnimations().some((animation) => {
    const target = animation.effect && animation.effect.target;
    return animation.playState === 'running' && target instanceof Node && target.contains(element);
  });
  const before = place();
  requestAnimationFrame(() => requestAnimationFrame(() => {
    if (!element.isConnected || moving() || place() !== before) return done(null);
    const r = element.getBoundingClientRect();
    done([Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]);
  }));
`;

export class DesktopPage {
  constructor(readonly driver: WebDriver) {}

  async path(): Promise<string> {
    return new URL(await this.driver.getCurrentUrl()).pathname;
  }

  async waitForPath(path: string): Promise<void> {
    try {
      await this.driver.wait(settled(async () => (await this.path()) === path), WAIT_MS);
    } catch {
      throw new Error(`the page did not reach ${path}: ${await this.describe()}`);
    }
  }

  async named(selector: string, name: string): Promise<WebElement> {
    let found: WebElement | undefined;
    try {
      await this.driver.wait(
        settled(async () => {
          const elements = (await this.driver.executeScript(FIND_BY_NAME, selector, name)) as WebElement[];
          found = elements[0];
          return found !== undefined;
        }),
        WAIT_MS,
      );
    } catch {
      throw new Error(`no ${selector} named "${name}" on ${await this.describe()}`);
    }
    return found!;
  }

  // Where the page is and what it says, for a failure's message.
  async describe(): Promise<string> {
    try {
      const body = await this.driver.findElement(By.css('body')).getText();
      return `${await this.path()}: ${body.replace(/\s+/g, ' ').slice(0, 400)}`;
    } catch (error) {
      return `an unreadable page (${String(error)})`;
    }
  }

  async fill(label: string, text: string): Promise<void> {
    const field = await this.named('input, textarea', label);
    await field.clear();
    await field.sendKeys(text);
  }

  async press(name: string, selector = 'button, [role="menuitem"], a'): Promise<void> {
    await (await this.named(selector, name)).click();
  }

  // Where the element (or the first match of a selector) is drawn once it is still, in viewport
  // pixels.
  async stillCenterOf(wanted: string | WebElement): Promise<[number, number]> {
    let center: [number, number] | null = null;
    try {
      await this.driver.wait(
        settled(async () => {
          center = (await this.driver.executeAsyncScript(STILL_CENTER, wanted)) as [number, number] | null;
          return center !== null;
        }),
        WAIT_MS,
      );
    } catch {
      throw new Error(`${typeof wanted === 'string' ? wanted : 'the element'} never stood still: ${await this.describe()}`);
    }
    return center!;
  }

  // Presses a control that moves as it comes in and when the pointer reaches it (a toast that
  // expands on hover): the pointer rests on it once it is still, and the press waits until it is
  // still again, so that the press and the release land on the same control, as a person's do.
  async pressStill(name: string, selector: string): Promise<void> {
    const control = await this.named(selector, name);
    const [x, y] = await this.stillCenterOf(control);
    await this.driver.actions().move({ x, y, origin: Origin.VIEWPORT }).perform();
    await this.stillCenterOf(control);
    await control.click();
  }

  async waitForText(text: string): Promise<void> {
    try {
      await this.driver.wait(
        settled(async () => (await this.driver.findElement(By.css('body')).getText()).includes(text)),
        WAIT_MS,
      );
    } catch {
      throw new Error(`the page never showed "${text}": ${await this.describe()}`);
    }
  }

  async screenshot(path: string): Promise<void> {
    await new Promise((done) => setTimeout(done, 700));
    await writeFile(path, await this.driver.takeScreenshot(), 'base64');
  }

  async storageKeys(prefix: string): Promise<string[]> {
    return (await this.driver.executeScript(
      'return Object.keys(localStorage).filter((key) => key.startsWith(arguments[0])).sort();',
      prefix,
    )) as string[];
  }
}
