import { AuthConfig, setActiveAuthConfig, type ApiSession, type ConfigureApiClientOptions } from './auth-config';
import { chatInstance, coreInstance, notificationInstance } from './instances';

// May be called any number of times; requests in flight keep the configuration they captured.
export function configureApiClient<Session extends ApiSession>(options: ConfigureApiClientOptions<Session>): void {
  setActiveAuthConfig(new AuthConfig(options as unknown as ConfigureApiClientOptions));
  coreInstance.defaults.baseURL = options.baseURL;
  chatInstance.defaults.baseURL = options.chatBaseURL;
  notificationInstance.defaults.baseURL = options.notificationBaseURL;
}
