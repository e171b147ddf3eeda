// Reading another window of the client: the driver looks into one window at a time, so it goes
// to the window showing the page and comes back to the main window afterwards.
import type { WebDriver } from 'selenium-webdriver';

export async function inWindowShowing<T>(client: WebDriver, mainHandle: string, page: string, read: (client: WebDriver) => Promise<T>): Promise<T> {
  for (const handle of await client.getAllWindowHandles()) {
    if (handle === mainHandle) continue;
    await client.switchTo().window(handle);
    try {
      if ((await client.getCurrentUrl()).includes(page)) return await read(client);
    } finally {
      await client.switchTo().window(mainHandle);
    }
  }
  throw new Error(`no window showing ${page} is open`);
}
