// The program's two files: its WebAssembly as index.html's head started
// fetching and compiling it (early.js), and its glue, bundled into the
// page's script with the page's modules (site.mjs).
import createServisy from './servisy.js';

export function loadProgram() {
  return self.servisyProgram();
}

export function loadGlue() {
  return Promise.resolve({ default: createServisy });
}
