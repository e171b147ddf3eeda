// The event store's only error: "unavailable" when the database cannot be opened, "write-failed"
// when an operation on an open database fails (reads included).
export type NotificationStorageFailureCode = 'unavailable' | 'write-failed';

export class NotificationStorageFailure extends Error {
  readonly code: NotificationStorageFailureCode;

  constructor(code: NotificationStorageFailureCode, cause: unknown) {
    super(`Notification storage ${code}`, { cause });
    this.name = 'NotificationStorageFailure';
    this.code = code;
  }
}
