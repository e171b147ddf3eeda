// Three people of the demo organisation who can all sign in, for tests that pass mail between
// them: the demo users plus two colleagues with the same password.
import { randomUUID } from 'node:crypto';
import { demoUsers, type DemoUser } from '../demo.ts';

function colleague(email: string, fullName: string, password: string): DemoUser {
  return { id: randomUUID(), email, phone: null, fullName, avatarUrl: null, unit: null, theme: null, role: 'user', mustChangePassword: false, password };
}

export function mailTestUsers(password: string): { users: DemoUser[]; sender: DemoUser; reader: DemoUser; blindReader: DemoUser } {
  const users = demoUsers(password);
  const reader = colleague('reader@demo.qiro.test', 'خواننده نامه', password);
  const blindReader = colleague('hidden@demo.qiro.test', 'گیرنده پنهان', password);
  return { users: [...users, reader, blindReader], sender: users[0]!, reader, blindReader };
}
