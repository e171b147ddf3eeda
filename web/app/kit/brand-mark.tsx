import { cn } from './cn';
import { kitMessages } from './messages';

export const BRAND_LOGO_PATH = '/assets/logo.svg';

export function BrandMark({ className, showText = true }: { className?: string; showText?: boolean }) {
  return (
    <span className={cn('inline-flex items-center gap-2', className)}>
      <img src={BRAND_LOGO_PATH} alt={kitMessages.productName} className="size-6" />
      {showText && <span className="font-bold">{kitMessages.productName}</span>}
    </span>
  );
}
