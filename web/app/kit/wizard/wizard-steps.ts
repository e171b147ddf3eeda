import type { ReactNode } from 'react';

export type WizardData = Record<string, unknown>;

export type WizardStep<TData extends WizardData> = {
  id: string;
  label: string;
  render: () => ReactNode;
  canAdvance?: (data: TData) => boolean;
  isFinal?: (data: TData) => boolean;
  hidden?: (data: TData) => boolean;
  /** The step draws its own controls: no footer, and no form around it. */
  hideFooter?: boolean | ((data: TData) => boolean);
};

export type WizardPosition<TData extends WizardData> = {
  steps: WizardStep<TData>[];
  /** Index among the visible steps. */
  step: number;
  current: WizardStep<TData> | undefined;
  isFirst: boolean;
  isFinal: boolean;
};

/** Where the wizard stands for the stored index and the data; hiding steps loses nothing. */
export function wizardPosition<TData extends WizardData>(
  allSteps: readonly WizardStep<TData>[],
  storedIndex: number,
  data: TData,
): WizardPosition<TData> {
  const steps = allSteps.filter((step) => step.hidden?.(data) !== true);
  const step = steps.length === 0 ? 0 : Math.min(Math.max(0, storedIndex), steps.length - 1);
  const current = steps[step];
  const isFinal = current !== undefined && (current.isFinal?.(data) === true || step === steps.length - 1);
  return { steps, step, current, isFirst: step === 0, isFinal };
}

export function clampStep(index: number, visibleCount: number): number {
  if (visibleCount === 0) return 0;
  return Math.min(Math.max(0, Math.trunc(index)), visibleCount - 1);
}

export function stepHidesFooter<TData extends WizardData>(step: WizardStep<TData> | undefined, data: TData): boolean {
  const rule = step?.hideFooter;
  return typeof rule === 'function' ? rule(data) : rule === true;
}
