// The site's page (make web): page.js, the page's modules and the
// program's glue in one script, and index.html with its style and the
// program's early fetch (early.js) inside. The page asks for three files,
// not a dozen, and no module waits for another to arrive.
//
//   node web/site.mjs PROGRAM_DIR SITE_DIR
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { bundlePage, pageHtml, source } from './bundle.mjs';

const [programDir, siteDir] = process.argv.slice(2);
writeFileSync(join(siteDir, 'page.js'), await bundlePage(programDir, 'load.js'));
writeFileSync(join(siteDir, 'index.html'), pageHtml([
  ['<link rel="stylesheet" href="screen.css">', `<style>\n${source('screen.css')}</style>`],
  ['<script src="early.js"></script>', `<script>\n${source('early.js')}</script>`],
]));
