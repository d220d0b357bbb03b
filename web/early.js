// The program's WebAssembly, fetched and compiled from the moment the
// page's head is read (the build puts this in index.html's head), while the
// page's script is still on its way: load.js takes what this started, and a
// new start after a failure asks again. Compiled as its bytes arrive where
// the host gives it its type, application/wasm, as streaming compilation
// needs; from the whole file where it gives another.
self.servisyProgram = (() => {
  let program = null;

  function compile(response) {
    if (!response.ok) throw new Error(`servisy.wasm: ${response.status}`);
    const type = response.headers.get('content-type')?.split(';')[0].trim().toLowerCase();
    if (type === 'application/wasm' && typeof WebAssembly.compileStreaming === 'function') {
      return WebAssembly.compileStreaming(response);
    }
    return response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
  }

  return () => {
    program ??= fetch('servisy.wasm').then(compile).catch((error) => {
      program = null;
      throw error;
    });
    return program;
  };
})();
// A failure here is the first start's to tell, when it asks again.
self.servisyProgram().catch(() => {});
