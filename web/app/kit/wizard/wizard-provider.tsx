import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { clampStep, wizardPosition, type WizardData, type WizardStep } from './wizard-steps';

export type WizardContextValue<TData extends WizardData = WizardData> = {
  step: number;
  data: TData;
  setData: (patch: Partial<TData>) => void;
  next: () => void;
  back: () => void;
  goTo: (index: number) => void;
  steps: WizardStep<TData>[];
  totalSteps: number;
  isFirst: boolean;
  isFinal: boolean;
};

const WizardContext = createContext<WizardContextValue | null>(null);

export function useWizard<TData extends WizardData = WizardData>(): WizardContextValue<TData> {
  const context = useContext(WizardContext);
  if (!context) throw new Error('useWizard must be used inside <WizardProvider>');
  return context as unknown as WizardContextValue<TData>;
}

export type WizardProviderProps<TData extends WizardData> = {
  steps: readonly WizardStep<TData>[];
  initialData: TData;
  children: ReactNode;
};

export function WizardProvider<TData extends WizardData>({ steps: allSteps, initialData, children }: WizardProviderProps<TData>) {
  const [storedIndex, setStoredIndex] = useState(0);
  const [data, setDataState] = useState<TData>(initialData);
  const position = useMemo(() => wizardPosition(allSteps, storedIndex, data), [allSteps, storedIndex, data]);
  const visibleCount = position.steps.length;
  const current = position.step;

  const setData = useCallback((patch: Partial<TData>) => setDataState((previous) => ({ ...previous, ...patch })), []);
  const next = useCallback(() => setStoredIndex(clampStep(current + 1, visibleCount)), [current, visibleCount]);
  const back = useCallback(() => setStoredIndex(clampStep(current - 1, visibleCount)), [current, visibleCount]);
  const goTo = useCallback((index: number) => setStoredIndex(clampStep(index, visibleCount)), [visibleCount]);

  const value = useMemo<WizardContextValue<TData>>(
    () => ({
      step: current,
      data,
      setData,
      next,
      back,
      goTo,
      steps: position.steps,
      totalSteps: visibleCount,
      isFirst: position.isFirst,
      isFinal: position.isFinal,
    }),
    [current, data, setData, next, back, goTo, position, visibleCount],
  );

  return <WizardContext.Provider value={value as unknown as WizardContextValue}>{children}</WizardContext.Provider>;
}
