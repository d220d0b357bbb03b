// The page in one file that plays when opened from disk, where a browser
// lets a page load no other file: the site's page, style and scripts and
// the program inlined.
//
//   node web/one_file.mjs SITE_DIR OUT.html
import { build } from 'esbuild';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [siteDir, out] = process.argv.slice(2);
const here = fileURLToPath(new URL('.', import.meta.url));

// The page's scripts as the site has them, but the program from the bundle.
const inline = {
  name: 'inline-program',
  setup(b) {
    b.onResolve({ filter: /^\.\/load\.js$/ }, () => ({ path: join(here, 'one_file_load.js') }));
    b.onResolve({ filter: /^\.\/servisy\.(js|wasm)$/ }, (args) => ({ path: join(siteDir, args.path) }));
  },
};
const bundle = await build({
  entryPoints: [join(siteDir, 'page.js')],
  bundle: true,
  format: 'esm',
  minify: true,
  write: false,
  loader: { '.wasm': 'base64' },
  plugins: [inline],
  logLevel: 'warning',
});
// Text inside a <script> must not close it.
const script = bundle.outputFiles[0].text.replaceAll('</script', '<\\/script');
const style = readFileSync(join(siteDir, 'screen.css'), 'utf8');
const icon = `data:image/svg+xml;base64,${readFileSync(join(siteDir, 'icon.svg')).toString('base64')}`;

let html = readFileSync(join(siteDir, 'index.html'), 'utf8');
const swap = (from, to) => {
  if (!html.includes(from)) throw new Error(`index.html no longer has ${from}`);
  html = html.replace(from, () => to);
};
swap('<link rel="stylesheet" href="screen.css">', `<style>\n${style}</style>`);
swap('<script type="module" src="load.js" async></script>\n', '');
swap('<script type="module" src="page.js"></script>', `<script type="module">${script}</script>`);
swap('href="icon.svg"', `href="${icon}"`);
swap('<link rel="manifest" href="manifest.webmanifest">\n', '');
swap('<link rel="preload" href="servisy.wasm" as="fetch" type="application/wasm" crossorigin>\n', '');
// the site's files fetched ahead, which the one file has inside it
const preloads = /<link rel="modulepreload" href="[^"]*">\n/g;
if (!preloads.test(html)) throw new Error('index.html no longer fetches its modules ahead');
html = html.replace(preloads, '');
writeFileSync(out, html);
