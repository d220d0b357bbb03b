// The program's two files, from beside the page. Fetched and compiled once:
// a new run instantiates it again and asks the server for nothing. Any
// static host will do, whatever type it gives .wasm. What failed to load is
// fetched again by the next start.
let program = null;
let glue = null;

export function loadProgram() {
  program ??= fetch(new URL('servisy.wasm', import.meta.url))
    .then((response) => {
      if (!response.ok) throw new Error(`servisy.wasm: ${response.status}`);
      return response.arrayBuffer();
    })
    .then((bytes) => WebAssembly.compile(bytes))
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
