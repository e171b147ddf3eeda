// A mail body, always through the sanitiser, in the editor's content styles.
import '../editor/simple-editor.css';
import { StoredRichHtml } from '../editor/StoredRichHtml';
import { mailPictures } from './mail-pictures';

export function MailBodyHtml({ html }: { html: string }) {
  return (
    <div className="simple-editor-wrapper">
      <StoredRichHtml className="simple-editor min-h-0" data-testid="mail-body" html={html} pictures={mailPictures} />
    </div>
  );
}
