// The seeded demo organisation and its people. The demo password is never built in: it comes
// from QIRO_DEMO_PASSWORD or is drawn at start and printed for the person who started the service.
import { randomBytes, randomUUID } from 'node:crypto';

export interface DemoOrganization {
  domain: string;
  title: string;
}

export interface DemoUser {
  id: string;
  email: string;
  phone: string;
  fullName: string | null;
  avatarUrl: string | null;
  role: string;
  mustChangePassword: boolean;
  password: string;
}

export const DEMO_ORGANIZATION: DemoOrganization = {
  domain: 'demo.qiro.test',
  title: 'سازمان نمونه',
};

export function demoPassword(): string {
  return process.env.QIRO_DEMO_PASSWORD?.trim() || randomBytes(12).toString('base64url');
}

export function demoUsers(password = demoPassword()): DemoUser[] {
  return [
    {
      id: randomUUID(),
      email: 'demo@demo.qiro.test',
      phone: '09120000000',
      fullName: 'کاربر نمونه',
      avatarUrl: null,
      role: 'admin',
      mustChangePassword: false,
      password,
    },
  ];
}
