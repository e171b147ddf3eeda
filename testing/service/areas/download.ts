// The desktop download page at the address discovery hands out (`desktopDownloadUrl`). The local
// service has no installers to offer: the page says how the desktop client is built here.
import type { ServiceArea } from '../routing.ts';

const ZWNJ = '\u200c';

export const DOWNLOAD_PAGE_TITLE = 'دانلود اپلیکیشن دسکتاپ';

const PAGE = `<!doctype html>
<html lang="fa" dir="rtl">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${DOWNLOAD_PAGE_TITLE}</title>
<style>body{font-family:sans-serif;max-width:40rem;margin:3rem auto;padding:0 1rem;line-height:1.8}code{direction:ltr;display:inline-block}</style>
</head>
<body>
<h1>${DOWNLOAD_PAGE_TITLE}</h1>
<p>این سرویس آزمایشی محلی است و فایل نصبی ندارد. برنامه دسکتاپ را از کد منبع بسازید و اجرا کنید:</p>
<p><code>bash scripts/run.sh</code></p>
<p>برنامه در کنار همین سرویس باز می${ZWNJ}شود و می${ZWNJ}توانید با سازمان نمایشی وارد شوید.</p>
</body>
</html>
`;

export const downloadArea: ServiceArea = {
  name: 'download',
  routes: {
    'GET /download': () => ({ status: 200, body: Buffer.from(PAGE), contentType: 'text/html; charset=utf-8' }),
  },
};
