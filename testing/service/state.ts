// The service's in-memory state, shared by every area.
import type { ChatService } from './areas/chat.ts';
import type { DemoOrganization } from './demo.ts';
import type { DriveBook } from './areas/drive.ts';
import type { FaultPlan } from './faults.ts';
import type { NotificationStream } from './notification-stream.ts';
import type { SessionBook } from './sessions.ts';

export interface ServiceState {
  organizations: DemoOrganization[];
  sessions: SessionBook;
  faults: FaultPlan;
  notifications: NotificationStream;
  // The service's own log: what a real service would send by mail or text message goes here.
  log: (line: string) => void;
  chat: ChatService;
  drive: DriveBook;
}
