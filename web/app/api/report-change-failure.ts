// The change-failure reporter bound to this API client's reading of errors.
import { createChangeFailureReporter, type FailureReading } from '../kit/toast/change-failure';
import { apiErrorCode, apiErrorMessage, isCancelledRequest, isRetryableApiError } from './api-errors';

export const apiFailureReading: FailureReading = {
  isCancelled: isCancelledRequest,
  isRetryable: isRetryableApiError,
  code: apiErrorCode,
  message: apiErrorMessage,
};

export const reportChangeFailure = createChangeFailureReporter(apiFailureReading);
