// The password-recovery form. The service offers no recovery yet, so submitting sends nothing;
// only the browser's own check of the address runs.
import type { FormEvent } from 'react';
import { Button } from '../kit/button';
import { Input } from '../kit/input';
import { Label } from '../kit/label';
import { AuthEntrance } from './AuthEntrance';
import { authMessages as text } from './messages';

export default function ForgotPasswordPage() {
  const onSubmit = (event: FormEvent) => event.preventDefault();
  return (
    <form dir="rtl" onSubmit={onSubmit} className="flex flex-col gap-5">
      <AuthEntrance className="flex flex-col items-center gap-2 text-center">
        <h1 className="text-2xl font-bold">{text.forgotTitle}</h1>
        <p className="text-sm text-muted-foreground">{text.forgotLine}</p>
      </AuthEntrance>
      <AuthEntrance delayMs={100} className="grid gap-2">
        <Label htmlFor="forgot-email">{text.email}</Label>
        <Input id="forgot-email" type="email" dir="ltr" required placeholder={text.userNamePlaceholder} autoComplete="email" />
      </AuthEntrance>
      <AuthEntrance delayMs={200}>
        <Button type="submit" className="w-full">
          {text.forgotSubmit}
        </Button>
      </AuthEntrance>
    </form>
  );
}
