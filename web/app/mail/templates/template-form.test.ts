// @vitest-environment node
import { expect, it } from 'vitest';
import { templateRequestOf } from './template-form';

const values = { title: ' دعوت ', category: '   ', description: ' جلسه ' };

it.each([
  { name: 'a blank category goes as null, the rest trimmed', form: values, content: '<p>سلام</p>', outcome: { request: { title: 'دعوت', category: null, description: 'جلسه', content: '<p>سلام</p>' } } },
  { name: 'two empty paragraphs are no content', form: values, content: '<p></p><p></p>', outcome: { error: 'محتوای قالب الزامی است' } },
  { name: 'a blank title', form: { ...values, title: '  ' }, content: '<p>x</p>', outcome: { error: 'عنوان قالب الزامی است' } },
  { name: 'content that is no text is sent as JSON', form: values, content: { type: 'doc' }, outcome: { request: { title: 'دعوت', category: null, description: 'جلسه', content: '{"type":"doc"}' } } },
])('$name', ({ form, content, outcome }) => expect(templateRequestOf(form, content)).toEqual(outcome));
