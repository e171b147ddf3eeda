// The change-failure reporter bound to this API client's reading of errors.
import { createChangeFailureReporter } from '../kit/toast/change-failure';
import { apiErrorCode, apiErrorMessage, isCancelledRequest, isRetryableApiError } from './api-errors';

export const reportChangeFailure = createChangeFailureReporter({
  isCancelled: isCancelledRequest,
  isRetryable: isRetryableApiError,
  code: apiErrorCode,
  message: apiErrorMessage,
});
