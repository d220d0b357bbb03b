// The program's two files for the page in one file (one_file.mjs): inlined
// by the bundler, the program's WebAssembly as base64, since a page opened
// from disk may fetch nothing.
import createServisy from './servisy.js';
import wasm from './servisy.wasm';

let program = null;

export function loadProgram() {
  program ??= WebAssembly.compile(Uint8Array.from(atob(wasm), (c) => c.charCodeAt(0)));
  return program;
}

export function loadGlue() {
  return Promise.resolve({ default: createServisy });
}
