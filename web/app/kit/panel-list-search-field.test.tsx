import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PanelListSearchField } from './panel-list-search-field';
import './test-environment';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const box = () => screen.getByRole('searchbox');
const type = (text: string) => fireEvent.change(box(), { target: { value: text } });
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe('PanelListSearchField', () => {
  it('reports the trimmed text 400 ms after the last keystroke', () => {
    const report = vi.fn();
    render(<PanelListSearchField value="" onDebouncedChange={report} />);
    type(' گزا');
    wait(300);
    type(' گزارش ');
    expect(box()).toHaveValue(' گزارش ');
    wait(399);
    expect(report).not.toHaveBeenCalled();
    wait(1);
    expect(report).toHaveBeenCalledExactlyOnceWith('گزارش');
  });

  it('clears at once, cancels the pending report and keeps the focus in the box', () => {
    const report = vi.fn();
    render(<PanelListSearchField value="" onDebouncedChange={report} />);
    expect(screen.queryByRole('button', { name: 'پاک کردن جستجو' })).toBeNull();
    type('بودجه');
    fireEvent.click(screen.getByRole('button', { name: 'پاک کردن جستجو' }));
    expect(report).toHaveBeenCalledExactlyOnceWith('');
    expect(box()).toHaveValue('');
    expect(box()).toHaveFocus();
    wait(1000);
    expect(report).toHaveBeenCalledOnce();
    expect(screen.queryByRole('button', { name: 'پاک کردن جستجو' })).toBeNull();
  });

  it('takes a new value from the caller and drops the pending report', () => {
    const report = vi.fn();
    const { rerender } = render(<PanelListSearchField value="" onDebouncedChange={report} />);
    type('قدیمی');
    rerender(<PanelListSearchField value="تازه" onDebouncedChange={report} />);
    expect(box()).toHaveValue('تازه');
    wait(1000);
    expect(report).not.toHaveBeenCalled();
  });

  it('keeps what the person is typing when the caller echoes the reported text', () => {
    const report = vi.fn();
    const { rerender } = render(<PanelListSearchField value="" onDebouncedChange={report} />);
    type('سلام ');
    wait(400);
    expect(report).toHaveBeenCalledWith('سلام');
    rerender(<PanelListSearchField value="سلام" onDebouncedChange={report} />);
    expect(box()).toHaveValue('سلام ');
  });

  it('reports nothing after it is gone', () => {
    const report = vi.fn();
    const { unmount } = render(<PanelListSearchField value="" onDebouncedChange={report} />);
    type('متن');
    unmount();
    wait(1000);
    expect(report).not.toHaveBeenCalled();
  });

  it('uses its default placeholder', () => {
    render(<PanelListSearchField value="" onDebouncedChange={() => {}} />);
    expect(box()).toHaveAttribute('placeholder', 'جستجو…');
  });
});
