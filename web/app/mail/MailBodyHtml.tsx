// A mail body, always through the sanitiser, in the editor's content styles.
import '../editor/simple-editor.css';
import { sanitizeRichHtml } from '../rich-text/sanitize';

export function MailBodyHtml({ html }: { html: string }) {
  return (
    <div className="simple-editor-wrapper">
      <div className="simple-editor min-h-0" data-testid="mail-body" dangerouslySetInnerHTML={{ __html: sanitizeRichHtml(html) }} />
    </div>
  );
}
