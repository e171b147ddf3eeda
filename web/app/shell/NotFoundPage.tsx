import { Link } from 'react-router';
import { buttonVariants } from '../kit/button';
import { shellMessages } from './messages';

export function NotFoundPage() {
  return (
    <main className="flex min-h-svh flex-col items-center justify-center gap-4 p-6 text-center">
      <p className="text-7xl font-black text-muted-foreground" dir="ltr">
        {shellMessages.notFoundCode}
      </p>
      <h1 className="text-2xl font-bold">{shellMessages.notFoundTitle}</h1>
      <p className="max-w-md text-muted-foreground">{shellMessages.notFoundText}</p>
      <Link to="/" className={buttonVariants()}>
        {shellMessages.notFoundHome}
      </Link>
    </main>
  );
}
