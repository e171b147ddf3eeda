export const BOOTSTRAP_FAILED_MESSAGE = 'راه\u200cاندازی سازمان دسکتاپ انجام نشد';
