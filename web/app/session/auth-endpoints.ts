// The service's authentication endpoints (core API). The refresh request is the API client's own.
import { defineEndpoint } from '../api/endpoints';
import {
  changePasswordRequestSchema,
  loginRequestSchema,
  otpSendRequestSchema,
  otpSendResponseSchema,
  otpVerifyRequestSchema,
  profileChangesSchema,
  profileSchema,
  providerCallbackRequestSchema,
  providerUrlQuerySchema,
  providerUrlResponseSchema,
  signInResponseSchema,
} from '../contracts/auth';

// The sign-in road gives up like the token refresh does, so a form never waits without end.
export const SIGN_IN_TIMEOUT_MS = 8000;

export const signInWithPassword = defineEndpoint({
  operation: 'login',
  method: 'POST',
  path: '/v1/auth/login',
  body: loginRequestSchema,
  timeoutMs: SIGN_IN_TIMEOUT_MS,
  answer: signInResponseSchema,
});

// The answer is not read.
export const signOut = defineEndpoint({ operation: 'logout', method: 'POST', path: '/v1/auth/logout' });

export const changePassword = defineEndpoint({
  operation: 'changePassword',
  method: 'POST',
  path: '/v1/auth/change-password',
  body: changePasswordRequestSchema,
});

export const sendOneTimeCode = defineEndpoint({
  operation: 'sendOtp',
  method: 'POST',
  path: '/v1/auth/otp/send',
  body: otpSendRequestSchema,
  timeoutMs: SIGN_IN_TIMEOUT_MS,
  answer: otpSendResponseSchema,
});

export const verifyOneTimeCode = defineEndpoint({
  operation: 'verifyOtp',
  method: 'POST',
  path: '/v1/auth/otp/verify',
  body: otpVerifyRequestSchema,
  timeoutMs: SIGN_IN_TIMEOUT_MS,
  answer: signInResponseSchema,
});

export const providerSignInUrl = defineEndpoint({
  operation: 'getGoogleUrl',
  method: 'GET',
  path: '/v1/auth/google/url',
  query: providerUrlQuerySchema,
  timeoutMs: SIGN_IN_TIMEOUT_MS,
  answer: providerUrlResponseSchema,
});

export const providerSignInCallback = defineEndpoint({
  operation: 'googleCallback',
  method: 'POST',
  path: '/v1/auth/google/callback',
  body: providerCallbackRequestSchema,
  timeoutMs: SIGN_IN_TIMEOUT_MS,
  answer: signInResponseSchema,
});

export const readProfile = defineEndpoint({ operation: 'getMe', method: 'GET', path: '/v1/me', answer: profileSchema });

export const changeProfile = defineEndpoint({
  operation: 'updateMe',
  method: 'PATCH',
  path: '/v1/me',
  body: profileChangesSchema,
  answer: profileSchema,
});
