#include "console/posix/deep_stack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace servisy {

namespace {

// Deeper than libtinfo goes reading an entry (its 32 kB read buffer and
// the calls around it).
constexpr std::uintptr_t deep_call_bytes = 256 * 1024;

}  // namespace

[[gnu::noinline]] void give_back_stack_below_caller() {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  // Two pages below this call's frame stay, for its own and madvise's. The
  // frame's address, not a local's: a sanitizer may keep locals elsewhere.
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) & ~(page - 1)) - 2 * page;
  // What lies below the stack's lowest page is its guard gap: madvise skips it
  // (and says ENOMEM, which changes nothing here).
  madvise(reinterpret_cast<void*>(end - deep_call_bytes), deep_call_bytes, MADV_DONTNEED);
}

}  // namespace servisy
