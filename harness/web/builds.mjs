// Where the builds are: the directories CMakePresets.json names, as make
// and ctest pass them in the environment.
export function builtPath(variable) {
  const path = process.env[variable];
  if (!path) throw new Error(`${variable} is not set: make and ctest set it from the build's preset`);
  return path;
}
