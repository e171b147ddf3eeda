// "Generate": a temporary password into the field, and the sign-in details onto the clipboard.
import { toast } from '../kit/toast/toaster';
import { tenantHost, tenantOrigin } from '../runtime/runtime-config';
import { adminMessages as text } from './messages';
import { credentialsText, generateTemporaryPassword } from './temporary-password';

export async function generateAndCopyPassword(email: string, put: (password: string) => void, missingEmailText: string): Promise<void> {
  if (email.trim() === '') {
    toast.error(missingEmailText);
    return;
  }
  const password = generateTemporaryPassword();
  put(password);
  try {
    await navigator.clipboard.writeText(credentialsText({ origin: tenantOrigin(), host: tenantHost(), email: email.trim(), password }));
    toast.success(text.generatedAndCopied);
  } catch {
    toast.error(text.generatedNotCopied);
  }
}
