// The page in one file that plays when opened from disk, where a browser
// lets a page load no other file: the site's page, style and scripts and
// the program inlined.
//
//   node web/one_file.mjs PROGRAM_DIR OUT.html
import { writeFileSync } from 'node:fs';
import { bundlePage, pageHtml, source } from './bundle.mjs';

const [programDir, out] = process.argv.slice(2);
// The page's scripts as the site has them, but the program from the bundle.
// Text inside a <script> must not close it.
const script = (await bundlePage(programDir, 'one_file_load.js')).replaceAll('</script', '<\\/script');
const icon = `data:image/svg+xml;base64,${Buffer.from(source('icon.svg')).toString('base64')}`;
writeFileSync(out, pageHtml([
  ['<link rel="stylesheet" href="screen.css">', `<style>\n${source('screen.css')}</style>`],
  ['href="icon.svg"', `href="${icon}"`],
  ['<link rel="manifest" href="manifest.webmanifest">\n', ''],
  // what the site fetches ahead, which the one file has inside it
  ['<link rel="preload" href="servisy.wasm" as="fetch" type="application/wasm" crossorigin>\n', ''],
  ['<script src="early.js"></script>\n', ''],
  ['<script type="module" src="page.js" blocking="render" id="page-script"></script>',
    `<script type="module" blocking="render" id="page-script">${script}</script>`],
]));
