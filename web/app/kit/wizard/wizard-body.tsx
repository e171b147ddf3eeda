import { ChevronLeftIcon } from 'lucide-react';
import type { FormEvent, ReactNode } from 'react';
import { Button } from '../button';
import { cn } from '../cn';
import { kitMessages } from '../messages';
import { WizardProvider, useWizard, type WizardProviderProps } from './wizard-provider';
import { stepHidesFooter, type WizardData } from './wizard-steps';

export function WizardStepper({ className }: { className?: string }) {
  const { steps, step } = useWizard();
  return (
    <div role="group" aria-label={kitMessages.wizardSteps} className={cn('flex items-center gap-1.5', className)}>
      {steps.map((entry, index) => (
        <div
          key={entry.id}
          aria-label={entry.label}
          title={entry.label}
          aria-current={index === step ? 'step' : undefined}
          className={cn('h-1.5 rounded-full transition-all', index === step ? 'w-8 bg-primary' : 'w-4 bg-muted')}
        />
      ))}
    </div>
  );
}

export type WizardBodyProps<TData extends WizardData> = {
  onSubmit: (data: TData) => void | Promise<void>;
  submitting?: boolean;
  submitLabel?: string;
  nextLabel?: string;
  backLabel?: string;
  header?: ReactNode;
  hideStepper?: boolean;
  className?: string;
};

export function WizardBody<TData extends WizardData>({
  onSubmit,
  submitting = false,
  submitLabel = kitMessages.wizardSubmit,
  nextLabel = kitMessages.wizardNext,
  backLabel = kitMessages.wizardBack,
  header,
  hideStepper = false,
  className,
}: WizardBodyProps<TData>) {
  const wizard = useWizard<TData>();
  const current = wizard.steps[wizard.step];
  const hidesFooter = stepHidesFooter(current, wizard.data);
  const canAdvance = current?.canAdvance?.(wizard.data) ?? true;

  const body = <div className={cn(!hidesFooter && 'min-h-[280px]')}>{current?.render()}</div>;
  const top = (
    <>
      {header}
      {!hideStepper && <WizardStepper />}
    </>
  );

  if (hidesFooter) {
    return (
      <div className={cn('flex flex-col gap-6', className)}>
        {top}
        {body}
      </div>
    );
  }

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    // Enter while a submission runs must not send it twice.
    if (!current || !canAdvance || submitting) return;
    if (wizard.isFinal) void onSubmit(wizard.data);
    else wizard.next();
  };

  let primaryLabel: ReactNode;
  if (wizard.isFinal) primaryLabel = submitting ? kitMessages.wizardSubmitting : submitLabel;
  else
    primaryLabel = (
      <>
        {nextLabel}
        <ChevronLeftIcon aria-hidden="true" />
      </>
    );

  return (
    <form onSubmit={submit} className={cn('flex flex-col gap-6', className)}>
      {top}
      {body}
      <div className="flex items-center justify-between gap-2">
        <Button type="button" variant="outline" onClick={wizard.back} disabled={wizard.isFirst || submitting}>
          {backLabel}
        </Button>
        <Button type="submit" disabled={!canAdvance || submitting}>
          {primaryLabel}
        </Button>
      </div>
    </form>
  );
}

export type WizardProps<TData extends WizardData> = Omit<WizardProviderProps<TData>, 'children'> & WizardBodyProps<TData>;

/** The provider and the body in one. */
export function Wizard<TData extends WizardData>({ steps, initialData, ...body }: WizardProps<TData>) {
  return (
    <WizardProvider steps={steps} initialData={initialData}>
      <WizardBody {...body} />
    </WizardProvider>
  );
}
