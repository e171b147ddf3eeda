import { PasswordLoginForm } from './PasswordLoginForm';
import { useProviderCallback } from './provider-callback';

export default function PasswordLoginPage() {
  useProviderCallback();
  return <PasswordLoginForm />;
}
