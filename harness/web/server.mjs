// A static file server for the built site on 127.0.0.1 and a port of the
// system's choosing, as any static host would serve it. It counts what it
// serves, so that a test can see that nothing more is asked for after load.
// With lastModified it serves as python's http.server and many static
// hosts do: each file's time, "not modified" to a browser that has it, and
// no cache headers, so that the browser guesses how long a file keeps.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// An empty page beside the site, for the benchmark's floor.
export const emptyPath = '/empty-page-for-comparison.html';

export async function serveSite(root, { lastModified = false } = {}) {
  const served = [];
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    served.push(path);
    if (path === emptyPath) {
      response.writeHead(200, { 'content-type': types['.html'] });
      response.end('<!DOCTYPE html><title>empty</title>');
      return;
    }
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(normalize(root + '/'))) {
      response.writeHead(403).end();
      return;
    }
    try {
      const headers = { 'content-type': types[extname(file)] ?? 'application/octet-stream' };
      if (lastModified) {
        const modified = new Date(Math.floor((await stat(file)).mtimeMs / 1000) * 1000);
        const since = Date.parse(request.headers['if-modified-since'] ?? '');
        if (since >= modified.getTime()) {
          response.writeHead(304).end();
          return;
        }
        headers['last-modified'] = modified.toUTCString();
      }
      const body = await readFile(file);
      response.writeHead(200, headers);
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    served,
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}
