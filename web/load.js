// The program's two files, from beside the page. Fetched and compiled once,
// from the moment this script arrives (index.html runs it before the rest
// of the page's scripts): a new run instantiates it again and asks the
// server for nothing. The WebAssembly is compiled as its bytes
// arrive where the host gives it its type, application/wasm, as streaming
// compilation needs; from the whole file where it gives another. What
// failed to load is fetched again by the next start.
let program = null;
let glue = null;

function compile(response) {
  if (!response.ok) throw new Error(`servisy.wasm: ${response.status}`);
  const type = response.headers.get('content-type')?.split(';')[0].trim().toLowerCase();
  if (type === 'application/wasm' && typeof WebAssembly.compileStreaming === 'function') {
    return WebAssembly.compileStreaming(response);
  }
  return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
}

export function loadProgram() {
  program ??= fetch(new URL('servisy.wasm', import.meta.url))
    .then(compile)
    .catch((error) => {
      program = null;
      throw error;
    });
  return program;
}

export function loadGlue() {
  glue ??= import('./servisy.js').catch((error) => {
    glue = null;
    throw error;
  });
  return glue;
}

// A failure here is the first start's to tell, when it asks again.
loadProgram().catch(() => {});
loadGlue().catch(() => {});
