// What the terminal tests' headers (harness/texts.h, harness/generator_model.h)
// say of the program, as harness/web_facts.cpp writes it at build time:
// build-test/web_facts.json, or the file SERVISY_WEB_FACTS names.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const path = process.env.SERVISY_WEB_FACTS ?? fileURLToPath(new URL('../../build-test/web_facts.json', import.meta.url));
let text;
try {
  text = readFileSync(path, 'utf8');
} catch (error) {
  throw new Error(`${path}: ${error.message} (built with the test tree: make check, or make test)`);
}
export const facts = JSON.parse(text);
