// The template dialog's check before anything is sent.
import type { TemplateRequest } from '../../editor/editor-endpoints';
import { templatePageMessages as text } from './messages';

export interface TemplateFormValues {
  title: string;
  category: string;
  description: string;
}

// Blank once every empty paragraph the editor leaves is taken out.
export const isBlankRichText = (html: string) => html.replaceAll('<p></p>', '').trim() === '';

export function templateRequestOf(values: TemplateFormValues, content: unknown): { request: TemplateRequest } | { error: string } {
  const html = typeof content === 'string' ? content : JSON.stringify(content);
  if (!values.title.trim()) return { error: text.titleRequired };
  if (isBlankRichText(html)) return { error: text.contentRequired };
  const optional = (value: string) => value.trim() || null;
  return { request: { title: values.title.trim(), category: optional(values.category), description: optional(values.description), content: html } };
}
