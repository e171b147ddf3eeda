// The three HTTP clients of an organisation's service, created once when the package loads.
// Their base addresses are set by configureApiClient; other modules may add request
// interceptors (the client-identification header is one).
import axios, { type AxiosInstance } from 'axios';
import { boundAnswers } from './answer-bound';
import { authorizeRequest, installCoreResponseHandling } from './interceptors';

function createInstance(): AxiosInstance {
  const instance = axios.create({ headers: { 'Content-Type': 'application/json' } });
  instance.interceptors.request.use(authorizeRequest);
  boundAnswers(instance);
  return instance;
}

export const coreInstance = createInstance();
export const chatInstance = createInstance();
export const notificationInstance = createInstance();

// The chat and notification clients hand every error to their callers unchanged.
installCoreResponseHandling(coreInstance);
