// The end of a session, for the console's own parts to throw and run() to
// catch, apart from the operations of console.h.
#pragma once

namespace servisy {

// Thrown by a read that meets the end of input, or by a write that finds
// nobody reading the output any more (or fails); run() catches it and ends
// as entry 5 does. An exception and not exit(), so that the stack unwinds
// and a whole session can run again in the same process (the fuzzer runs
// thousands).
struct session_over {};

}  // namespace servisy
