// The notification settings page: the channel matrix of the organisation's notifications, the
// desktop application's own settings and the messenger accounts.
import { useState } from 'react';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../kit/tabs';
import { useNotificationScope } from '../notifications/use-notification-scope';
import { AccountPageLayout } from '../profile/AccountPageLayout';
import { DesktopNotificationTab } from './DesktopNotificationTab';
import { MessengerAccounts } from './MessengerAccounts';
import { notificationSettingsMessages as text } from './messages';
import { PreferenceMatrix } from './PreferenceMatrix';

type Tab = 'organization' | 'desktop' | 'messengers';

export default function NotificationSettingsPage() {
  const scope = useNotificationScope();
  const [tab, setTab] = useState<Tab>('organization');
  return (
    <AccountPageLayout title={text.pageTitle} description={text.pageDescription}>
      <Tabs variant="line" value={tab} onValueChange={(value) => setTab(value as Tab)} className="gap-4">
        <TabsList>
          <TabsTrigger value="organization">{text.tabs.organization}</TabsTrigger>
          <TabsTrigger value="desktop">{text.tabs.desktop}</TabsTrigger>
          <TabsTrigger value="messengers">{text.tabs.messengers}</TabsTrigger>
        </TabsList>
        <TabsContent value="organization">{scope && <PreferenceMatrix scope={scope} />}</TabsContent>
        <TabsContent value="desktop">
          <DesktopNotificationTab />
        </TabsContent>
        <TabsContent value="messengers">{scope && <MessengerAccounts scope={scope} />}</TabsContent>
      </Tabs>
    </AccountPageLayout>
  );
}
