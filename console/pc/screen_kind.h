// What a screen is, as the platform finds it once at the start.
#pragma once

namespace servisy {

enum class ScreenKind {
  cells,            // shown from its cells alone (the page, the Windows console)
  pipe,             // nobody looks at it: a pipe or a file gets the text as written
  plain_terminal,   // someone looks, but it takes no escape sequences (TERM=dumb)
  escape_terminal,  // it takes escape sequences: cursor moves, clear, colours
};

struct ScreenFacts {
  ScreenKind kind = ScreenKind::pipe;
  bool colours = false;  // an escape terminal that may show colours
  bool wraps = false;    // a terminal at least 80 columns wide: the console wraps its text itself
  // Standard error goes where standard output does (the terminal, or one
  // file for both, as nohup makes): a failure's line starts a line of its own.
  bool errors_alongside = false;
};

// Someone looks at it: the keys' echo and the waits are for a person.
inline bool is_interactive(const ScreenFacts& f) { return f.kind != ScreenKind::pipe; }
inline bool takes_escapes(const ScreenFacts& f) { return f.kind == ScreenKind::escape_terminal; }
inline bool shown_from_bytes(const ScreenFacts& f) { return f.kind != ScreenKind::cells; }

}  // namespace servisy
