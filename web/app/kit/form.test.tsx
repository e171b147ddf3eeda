import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useForm } from 'react-hook-form';
import { describe, expect, it } from 'vitest';
import { FieldError } from './field';
import { Form, FormControl, FormDescription, FormField, FormItem, FormLabel, FormMessage } from './form';
import { Input } from './input';
import './test-environment';

function NameForm() {
  const form = useForm<{ name: string }>({ defaultValues: { name: '' } });
  return (
    <Form {...form}>
      <form onSubmit={form.handleSubmit(() => {})}>
        <FormField
          control={form.control}
          name="name"
          rules={{ required: 'نام لازم است' }}
          render={({ field }) => (
            <FormItem>
              <FormLabel>نام</FormLabel>
              <FormControl>
                <Input {...field} />
              </FormControl>
              <FormDescription>نام کامل</FormDescription>
              <FormMessage />
            </FormItem>
          )}
        />
        <button type="submit">ثبت</button>
      </form>
    </Form>
  );
}

describe('form fields', () => {
  it('ties the label, control, description and message together by generated ids', async () => {
    render(<NameForm />);
    const control = screen.getByLabelText('نام');
    const description = screen.getByText('نام کامل');
    expect(control.id).toMatch(/-form-item$/);
    expect(description.id).toBe(`${control.id}-description`);
    expect(control).toHaveAttribute('aria-describedby', description.id);
    expect(control).toHaveAttribute('aria-invalid', 'false');
    expect(screen.queryByText('نام لازم است')).toBeNull();

    await userEvent.click(screen.getByRole('button', { name: 'ثبت' }));

    const message = await screen.findByText('نام لازم است');
    expect(message.id).toBe(`${control.id}-message`);
    expect(control).toHaveAttribute('aria-describedby', `${description.id} ${message.id}`);
    expect(control).toHaveAttribute('aria-invalid', 'true');
    expect(screen.getByText('نام')).toHaveAttribute('data-error', 'true');

    await userEvent.type(control, 'مریم');
    expect(screen.queryByText('نام لازم است')).toBeNull();
  });
});

describe('FieldError', () => {
  it('shows nothing without messages', () => {
    const { container } = render(<FieldError errors={[undefined, {}]} />);
    expect(container).toBeEmptyDOMElement();
  });

  it('shows one message as text, duplicates removed', () => {
    render(<FieldError errors={[{ message: 'الزامی' }, { message: 'الزامی' }]} />);
    const alert = screen.getByRole('alert');
    expect(alert).toHaveTextContent(/^الزامی$/);
    expect(alert.querySelector('ul')).toBeNull();
  });

  it('lists several distinct messages', () => {
    render(<FieldError errors={[{ message: 'کوتاه است' }, { message: 'الزامی' }, { message: 'کوتاه است' }]} />);
    const items = screen.getAllByRole('listitem').map((item) => item.textContent);
    expect(items).toEqual(['کوتاه است', 'الزامی']);
  });

  it('prefers its children', () => {
    render(<FieldError errors={[{ message: 'الزامی' }]}>خطای دیگر</FieldError>);
    expect(screen.getByRole('alert')).toHaveTextContent('خطای دیگر');
  });
});
