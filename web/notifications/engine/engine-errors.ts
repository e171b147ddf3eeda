export class NotificationEngineDisposedError extends Error {
  constructor() {
    super('Notification engine has been disposed');
    this.name = 'NotificationEngineDisposedError';
  }
}
