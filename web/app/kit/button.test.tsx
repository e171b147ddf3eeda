import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import './test-environment';
import { describe, expect, it, vi } from 'vitest';
import { Button } from './button';

describe('Button', () => {
  it('names its variant and size', () => {
    render(
      <Button variant="destructive" size="icon-sm" className="custom">
        x
      </Button>,
    );
    const button = screen.getByRole('button', { name: 'x' });
    expect(button).toHaveAttribute('data-slot', 'button');
    expect(button).toHaveAttribute('data-variant', 'destructive');
    expect(button).toHaveAttribute('data-size', 'icon-sm');
    expect(button).toHaveClass('custom', 'bg-destructive', 'size-8');
  });

  it('while loading is disabled and shows a spinner in place of its children', async () => {
    const onClick = vi.fn();
    render(
      <Button loading onClick={onClick}>
        ذخیره
      </Button>,
    );
    const button = screen.getByRole('button');
    expect(button).toBeDisabled();
    expect(button).toHaveAttribute('aria-busy', 'true');
    expect(button).not.toHaveTextContent('ذخیره');
    expect(button.querySelector('svg.animate-spin')).not.toBeNull();
    await userEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
  });

  it('renders its child in place of a button with asChild', () => {
    render(
      <Button asChild variant="link">
        <a href="/panel">پنل</a>
      </Button>,
    );
    const link = screen.getByRole('link', { name: 'پنل' });
    expect(link).toHaveAttribute('data-slot', 'button');
    expect(link).toHaveClass('text-primary');
  });
});
