// The account profile page (/account/profile): personal information, security, integration.
import { AccountPageLayout } from './AccountPageLayout';
import { IntegrationTab } from './IntegrationTab';
import { profileMessages as text } from './messages';
import { PersonalInfoTab } from './PersonalInfoTab';
import { SecurityTab } from './SecurityTab';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../kit/tabs';

export default function ProfilePage() {
  return (
    <AccountPageLayout>
      <Tabs variant="line" defaultValue="profile" className="gap-0">
        <TabsList className="sticky top-0 z-10 w-full justify-start bg-background px-4 md:px-6">
          <TabsTrigger value="profile" className="flex-none">{text.tabProfile}</TabsTrigger>
          <TabsTrigger value="security" className="flex-none">{text.tabSecurity}</TabsTrigger>
          <TabsTrigger value="integration" className="flex-none">{text.tabIntegration}</TabsTrigger>
        </TabsList>
        <TabsContent value="profile">
          <PersonalInfoTab />
        </TabsContent>
        <TabsContent value="security">
          <SecurityTab />
        </TabsContent>
        <TabsContent value="integration">
          <IntegrationTab />
        </TabsContent>
      </Tabs>
    </AccountPageLayout>
  );
}
