// An organisation whose service sits under a path prefix, in the real desktop client: the host
// keeps only the origins of its addresses, so after a restart its chat and mail load only when
// the client asks discovery again for the whole addresses.
import { test, vi } from 'vitest';
import { DEMO_ORGANIZATIONS, demoUsers, organizationPerson, PREFIXED_ORGANIZATION } from '../service/demo.ts';
import { AREA_NAMES } from '../../web/app/areas/area-catalogue.ts';
import { mailboxEmptyMessages } from '../../web/app/mail/messages.ts';
import { desktopClientRun } from './webdriver/desktop-run.ts';
import { personOf, signInOnWizard, waitForPanelOf } from './webdriver/organization-flow.ts';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 60_000 });

const run = desktopClientRun({
  service: { organizations: [...DEMO_ORGANIZATIONS, PREFIXED_ORGANIZATION], users: [...demoUsers(), organizationPerson(PREFIXED_ORGANIZATION)] },
});

async function chatAndMailLoad(groupName: string): Promise<void> {
  await run.page.named('[data-slot="conversation-list"] *', groupName);
  await run.page.press(AREA_NAMES.messages, '[data-slot="app-rail"] button');
  await run.page.waitForPath('/panel/messages');
  await run.page.waitForText(mailboxEmptyMessages.inbox);
}

test('after a restart, chat and mail of an organisation under a path prefix still load', async () => {
  const { service } = run;
  const me = personOf(service, PREFIXED_ORGANIZATION);
  const group = service.chat.store.createGroup(me.id, { type: 'group', name: 'گروه زیرمسیر', memberIds: [] });
  await run.page.waitForPath('/auth/server-setup');
  await signInOnWizard(run.page, service, PREFIXED_ORGANIZATION);
  await waitForPanelOf(run.page, service, PREFIXED_ORGANIZATION);
  await chatAndMailLoad(group.name!);

  await run.restartClient();
  await waitForPanelOf(run.page, service, PREFIXED_ORGANIZATION);
  await chatAndMailLoad(group.name!);
});
