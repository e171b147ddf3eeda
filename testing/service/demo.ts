// The seeded demo organisation that a newcomer signs in to.
export interface DemoOrganization {
  domain: string;
  title: string;
}

export const DEMO_ORGANIZATION: DemoOrganization = {
  domain: 'demo.qiro.test',
  title: 'سازمان نمونه',
};
