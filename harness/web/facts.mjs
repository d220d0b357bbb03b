// What the terminal tests' headers (harness/texts.h, harness/generator_model.h)
// say of the program, as harness/web_facts.cpp writes it at build time:
// web_facts.json in the test tree, which SERVISY_WEB_FACTS names.
import { readFileSync } from 'node:fs';
import { builtPath } from './builds.mjs';

const path = builtPath('SERVISY_WEB_FACTS');
let text;
try {
  text = readFileSync(path, 'utf8');
} catch (error) {
  throw new Error(`${path}: ${error.message} (built with the test tree: make check, or make test)`);
}
export const facts = JSON.parse(text);
