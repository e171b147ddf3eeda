import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import '../test-environment';
import { Wizard } from './wizard-body';
import { useWizard, WizardProvider } from './wizard-provider';
import { wizardPosition, type WizardStep } from './wizard-steps';

type Data = { name: string; skipReview: boolean; agreed: boolean };
const initialData: Data = { name: '', skipReview: false, agreed: false };

function NameStep() {
  const { data, setData } = useWizard<Data>();
  return <input aria-label="نام کامل" value={data.name} onChange={(event) => setData({ name: event.target.value })} />;
}

function ReviewStep() {
  const { data, setData } = useWizard<Data>();
  return (
    <label>
      <input type="checkbox" checked={data.agreed} onChange={(event) => setData({ agreed: event.target.checked })} />
      موافقم
    </label>
  );
}

const steps: WizardStep<Data>[] = [
  { id: 'name', label: 'نام', render: () => <NameStep />, canAdvance: (data) => data.name.trim() !== '' },
  { id: 'options', label: 'گزینه‌ها', render: () => <p>گزینه‌ها</p> },
  { id: 'review', label: 'بازبینی', render: () => <ReviewStep />, hidden: (data) => data.skipReview, canAdvance: (data) => data.agreed },
];

const step = (id: string, extra: Partial<WizardStep<Data>> = {}): WizardStep<Data> => ({ id, label: id, render: () => id, ...extra });

describe('wizardPosition', () => {
  it.each([
    ['the first of three', [step('a'), step('b'), step('c')], 0, 0, false],
    ['the last visible one', [step('a'), step('b'), step('c')], 2, 2, true],
    ['a stored index past the visible steps', [step('a'), step('b'), step('c', { hidden: () => true })], 2, 1, true],
    ['a step that declares itself final', [step('a', { isFinal: () => true }), step('b')], 0, 0, true],
    ['no visible steps', [step('a', { hidden: () => true })], 3, 0, false],
  ])('%s', (_case, all, stored, expectedStep, expectedFinal) => {
    const position = wizardPosition(all, stored, initialData);
    expect(position.step).toBe(expectedStep);
    expect(position.isFinal).toBe(expectedFinal);
  });
});

describe('Wizard', () => {
  const setup = (onSubmit = vi.fn(), extra: { submitting?: boolean } = {}) => {
    render(<Wizard steps={steps} initialData={initialData} onSubmit={onSubmit} {...extra} />);
    return onSubmit;
  };
  const primary = () => screen.getByRole('button', { name: /بعدی|ایجاد|در حال ایجاد/ });
  const back = () => screen.getByRole('button', { name: 'قبلی' });

  it('walks forward only when the step allows it, and submits the data on the last step', async () => {
    const onSubmit = setup();
    expect(back()).toBeDisabled();
    expect(primary()).toHaveTextContent('بعدی');
    expect(primary()).toBeDisabled();
    await userEvent.type(screen.getByLabelText('نام کامل'), 'مریم');
    await userEvent.click(primary());
    expect(screen.getByText('گزینه‌ها', { selector: 'p' })).toBeInTheDocument();
    await userEvent.click(primary());
    expect(primary()).toHaveTextContent('ایجاد');
    expect(primary()).toBeDisabled();
    await userEvent.click(screen.getByLabelText('موافقم'));
    await userEvent.click(primary());
    expect(onSubmit).toHaveBeenCalledExactlyOnceWith({ name: 'مریم', skipReview: false, agreed: true });
  });

  it('submits nothing by Enter while the step cannot advance, and moves on by Enter when it can', async () => {
    const onSubmit = setup();
    await userEvent.type(screen.getByLabelText('نام کامل'), '{Enter}');
    expect(screen.getByLabelText('نام کامل')).toBeInTheDocument();
    await userEvent.type(screen.getByLabelText('نام کامل'), 'علی{Enter}');
    expect(screen.queryByLabelText('نام کامل')).toBeNull();
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it('keeps the data when going back, and stays on the first step going back from it', async () => {
    setup();
    await userEvent.type(screen.getByLabelText('نام کامل'), 'سارا');
    await userEvent.click(primary());
    await userEvent.click(back());
    expect(screen.getByLabelText('نام کامل')).toHaveValue('سارا');
    expect(back()).toBeDisabled();
  });

  it('marks the current step in the stepper', async () => {
    setup();
    const stepper = screen.getByRole('group', { name: 'مراحل' });
    expect(stepper.children).toHaveLength(3);
    expect(screen.getByLabelText('نام')).toHaveAttribute('aria-current', 'step');
    await userEvent.type(screen.getByLabelText('نام کامل'), 'x');
    await userEvent.click(primary());
    expect(screen.getByLabelText('گزینه‌ها')).toHaveAttribute('aria-current', 'step');
    expect(screen.getByLabelText('نام')).not.toHaveAttribute('aria-current');
  });

  it('shows the submitting label on the final step and refuses a second submission', async () => {
    const onSubmit = vi.fn();
    const noReview = steps.map((entry) => (entry.id === 'review' ? { ...entry, hidden: () => true } : entry));
    const { rerender } = render(<Wizard steps={noReview} initialData={{ ...initialData, name: 'x' }} onSubmit={onSubmit} />);
    await userEvent.click(primary());
    rerender(<Wizard steps={noReview} initialData={{ ...initialData, name: 'x' }} onSubmit={onSubmit} submitting />);
    expect(primary()).toHaveTextContent('در حال ایجاد...');
    expect(primary()).toBeDisabled();
    expect(back()).toBeDisabled();
    primary().closest('form')?.requestSubmit();
    expect(onSubmit).not.toHaveBeenCalled();
  });
});

describe('hidden steps', () => {
  function Controls() {
    const wizard = useWizard<Data>();
    return (
      <div>
        <span data-testid="position">{`${wizard.step}/${wizard.totalSteps} ${wizard.isFinal ? 'final' : 'open'} ${wizard.steps.map((s) => s.id).join(',')}`}</span>
        <button type="button" onClick={() => wizard.setData({ skipReview: true })}>
          skip
        </button>
        <button type="button" onClick={wizard.next}>
          next
        </button>
        <button type="button" onClick={() => wizard.goTo(99)}>
          far
        </button>
        <button type="button" onClick={() => wizard.goTo(-3)}>
          before
        </button>
        <span data-testid="name">{wizard.data.name}</span>
      </div>
    );
  }
  const position = () => screen.getByTestId('position').textContent;

  it('makes the step before a hidden final step final, and keeps the data', async () => {
    render(
      <WizardProvider steps={steps} initialData={{ ...initialData, name: 'نیما' }}>
        <Controls />
      </WizardProvider>,
    );
    await userEvent.click(screen.getByRole('button', { name: 'far' }));
    expect(position()).toBe('2/3 final name,options,review');
    await userEvent.click(screen.getByRole('button', { name: 'skip' }));
    expect(position()).toBe('1/2 final name,options');
    await userEvent.click(screen.getByRole('button', { name: 'next' }));
    expect(position()).toBe('1/2 final name,options');
    await userEvent.click(screen.getByRole('button', { name: 'before' }));
    expect(position()).toBe('0/2 open name,options');
    expect(screen.getByTestId('name')).toHaveTextContent('نیما');
  });

  it('draws a step that hides the footer without a form or buttons', () => {
    const bare: WizardStep<Data>[] = [{ id: 'host', label: 'میزبان', render: () => <p>بدنه</p>, hideFooter: true }];
    render(<Wizard steps={bare} initialData={initialData} onSubmit={() => {}} hideStepper header={<h2>اتصال</h2>} />);
    expect(screen.getByText('بدنه')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'اتصال' })).toBeInTheDocument();
    expect(document.querySelector('form')).toBeNull();
    expect(screen.queryByRole('button')).toBeNull();
    expect(screen.queryByRole('group', { name: 'مراحل' })).toBeNull();
  });

  it('refuses useWizard outside the provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Controls />)).toThrow('useWizard must be used inside <WizardProvider>');
  });
});
