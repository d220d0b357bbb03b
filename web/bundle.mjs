// What the site's page (site.mjs) and the page in one file (one_file.mjs)
// are made of: page.js bundled with the page's modules and the program's
// glue, and index.html with some of its lines swapped for others.
import { build } from 'esbuild';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = fileURLToPath(new URL('.', import.meta.url));

export function source(file) {
  return readFileSync(join(here, file), 'utf8');
}

// page.js and all it imports in one minified module. `load` is the module
// that gives it the program (load.js or one_file_load.js), whose
// ./servisy.js and ./servisy.wasm are the program's, in programDir.
export async function bundlePage(programDir, load) {
  const program = {
    name: 'program',
    setup(b) {
      b.onResolve({ filter: /^\.\/load\.js$/ }, () => ({ path: join(here, load) }));
      b.onResolve({ filter: /^\.\/servisy\.(js|wasm)$/ }, (args) => ({ path: join(programDir, args.path) }));
    },
  };
  const bundle = await build({
    entryPoints: [join(here, 'page.js')],
    bundle: true,
    format: 'esm',
    minify: true,
    write: false,
    loader: { '.wasm': 'base64' },
    plugins: [program],
    // V8 then compiles every function as the script arrives, off the
    // page's thread, not each at its first call on it: nearly all of them
    // run before the prompt.
    banner: { js: '//# allFunctionsCalledOnLoad' },
    logLevel: 'warning',
  });
  return bundle.outputFiles[0].text;
}

// index.html with each [from, to] of `swaps` done; each `from` is there once.
export function pageHtml(swaps) {
  let html = source('index.html');
  for (const [from, to] of swaps) {
    if (html.split(from).length !== 2) throw new Error(`index.html no longer has ${from} once`);
    html = html.replace(from, () => to);
  }
  return html;
}
