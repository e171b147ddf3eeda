import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import './test-environment';
import { describe, expect, it, vi } from 'vitest';
import { Input } from './input';

function ControlledField({ onChange }: { onChange: (value: string) => void }) {
  const [value, setValue] = useState('hello');
  return (
    <Input
      aria-label="field"
      allowClear
      value={value}
      onChange={(event) => {
        onChange(event.target.value);
        setValue(event.target.value);
      }}
    />
  );
}

describe('Input with allowClear', () => {
  it('clears a controlled field through onChange with an empty target value', async () => {
    const onChange = vi.fn();
    render(<ControlledField onChange={onChange} />);
    await userEvent.click(screen.getByRole('button', { name: 'Clear input' }));
    expect(onChange).toHaveBeenLastCalledWith('');
    expect(screen.getByLabelText('field')).toHaveValue('');
    expect(screen.queryByRole('button', { name: 'Clear input' })).toBeNull();
  });

  it('leaves a controlled field to its owner when the owner keeps the value', async () => {
    const onChange = vi.fn();
    render(<Input aria-label="field" allowClear value="fixed" onChange={(event) => onChange(event.target.value)} />);
    await userEvent.click(screen.getByRole('button', { name: 'Clear input' }));
    expect(onChange).toHaveBeenCalledWith('');
    expect(screen.getByLabelText('field')).toHaveValue('fixed');
  });

  it('empties and refocuses an uncontrolled field', async () => {
    const onChange = vi.fn();
    render(<Input aria-label="field" allowClear defaultValue="" onChange={(event) => onChange(event.target.value)} />);
    const field = screen.getByLabelText('field');
    expect(screen.queryByRole('button', { name: 'Clear input' })).toBeNull();
    await userEvent.type(field, 'abc');
    field.blur();
    await userEvent.click(screen.getByRole('button', { name: 'Clear input' }));
    expect(field).toHaveValue('');
    expect(field).toHaveFocus();
    expect(onChange).toHaveBeenLastCalledWith('');
    expect(screen.queryByRole('button', { name: 'Clear input' })).toBeNull();
  });

  it('offers no clear button on a disabled field', () => {
    render(<Input aria-label="field" allowClear value="x" onChange={() => {}} disabled />);
    expect(screen.queryByRole('button', { name: 'Clear input' })).toBeNull();
  });

  it('is a plain slotted input without allowClear', () => {
    const { container } = render(<Input aria-label="field" className="h-12" defaultValue="x" />);
    const field = screen.getByLabelText('field');
    expect(field).toHaveAttribute('data-slot', 'input');
    // The caller's height replaces the kit's own.
    expect(field.className).toContain('h-12');
    expect(field.className).not.toContain('h-9');
    expect(container.querySelector('button')).toBeNull();
    fireEvent.change(field, { target: { value: '' } });
    expect(field).toHaveValue('');
  });
});

describe('Input root', () => {
  it('gives the caller\'s classes to the wrapper when it has a clear button', () => {
    render(<Input aria-label="field" allowClear className="w-48" defaultValue="x" />);
    const field = screen.getByLabelText('field');
    expect(field.parentElement).toHaveClass('relative', 'w-48');
    expect(field).not.toHaveClass('w-48');
  });
});
