// The seeded demo organisations and their people. The demo password is never built in: it comes
// from QIRO_DEMO_PASSWORD or is drawn at start and printed for the person who started the service.
import { randomBytes, randomUUID } from 'node:crypto';
import type { ThemeChoice } from '../../web/app/contracts/auth.ts';

export interface DemoOrganization {
  domain: string;
  title: string;
  // Where its API, chat and socket sit on the service, as discovery names them: "" or none for
  // the root, else a path such as "/tenants/x" that every one of its addresses starts with.
  // A person signs in only at their own organisation's address.
  pathPrefix?: string;
  // Its people's signed-in requests are answered at the root too, where the service's own tests
  // call; its sign-in stays under its prefix alone.
  answeredAtRoot?: boolean;
}

export interface DemoUser {
  id: string;
  email: string;
  phone: string | null;
  fullName: string | null;
  avatarUrl: string | null;
  unit: string | null;
  theme: ThemeChoice | null;
  role: string;
  mustChangePassword: boolean;
  password: string;
}

export const DEMO_ORGANIZATION: DemoOrganization = {
  domain: 'demo.qiro.test',
  title: 'سازمان نمونه',
};

// A second organisation, so that a client can keep two and switch between them. It has an
// address of its own, so that the service knows which organisation's page a sign-in came from.
export const SECOND_ORGANIZATION: DemoOrganization = {
  domain: 'second.qiro.test',
  title: 'سازمان دوم',
  pathPrefix: '/orgs/second',
  answeredAtRoot: true,
};

export const DEMO_ORGANIZATIONS = [DEMO_ORGANIZATION, SECOND_ORGANIZATION];

// An organisation whose service sits under a path, for a test that starts the service with it
// (not among the demo organisations, whose behaviour it leaves alone).
export const PREFIXED_ORGANIZATION: DemoOrganization = {
  domain: 'prefixed.qiro.test',
  title: 'سازمان زیرمسیر',
  pathPrefix: '/tenants/prefixed',
};

// The organisation of a person: the one whose domain their e-mail address lies in.
export function organizationOf(organizations: readonly DemoOrganization[], email: string): DemoOrganization | undefined {
  const address = email.toLowerCase();
  return organizations.find((organization) => address.endsWith(`@${organization.domain}`));
}

// One person of an organisation outside the demo ones.
export function organizationPerson(organization: DemoOrganization, password = demoPassword()): DemoUser {
  return person(`person@${organization.domain}`, '09120000009', `کاربر ${organization.title}`, password);
}

export function demoPassword(): string {
  return process.env.QIRO_DEMO_PASSWORD?.trim() || randomBytes(12).toString('base64url');
}

function person(email: string, phone: string, fullName: string, password: string, extra: Partial<DemoUser> = {}): DemoUser {
  return {
    id: randomUUID(),
    email,
    phone,
    fullName,
    avatarUrl: null,
    unit: null,
    theme: null,
    role: 'user',
    mustChangePassword: false,
    password,
    ...extra,
  };
}

// The first is the demo organisation's administrator; the second must change the password at
// the next sign-in; the third belongs to the second organisation; the rest are colleagues in the
// demo organisation who sign in at once.
export function demoUsers(password = demoPassword()): DemoUser[] {
  return [
    person('demo@demo.qiro.test', '09120000000', 'کاربر نمونه', password, { role: 'admin' }),
    person('new@demo.qiro.test', '09120000001', 'کاربر تازه', password, { mustChangePassword: true }),
    person('person@second.qiro.test', '09120000002', 'کاربر سازمان دوم', password),
    person('leila@demo.qiro.test', '09120000003', 'لیلا احمدی', password, { unit: 'طراحی' }),
    person('omid@demo.qiro.test', '09120000004', 'امید کریمی', password, { unit: 'فنی' }),
    person('nasrin@demo.qiro.test', '09120000005', 'نسرین رستمی', password, { unit: 'مالی' }),
  ];
}
