// The stack pages that a deep call wrote and left: each session would keep
// them to itself to the end.
#pragma once

namespace servisy {

// Gives back the pages below the caller's frame, as far as a deep call may
// have gone (a zero page comes again where one is used). Only for the main
// thread's stack, whose guard gap leaves nothing else mapped below it.
void give_back_stack_below_caller();

}  // namespace servisy
