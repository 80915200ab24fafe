#pragma once

// Memory of a process and of the processes it started, as the kernel accounts it: the
// proportional set size (PSS) shares each page among the processes that map it, so the sum
// over a process tree counts shared libraries once.

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace quarnet::bench {

// The process and all its descendants (WebKit's web and network processes, and the sandbox
// processes between them).
[[nodiscard]] std::vector<pid_t> processTree(pid_t root);

// The process's PSS in KiB from /proc/PID/smaps_rollup; 0 for a process that is gone.
[[nodiscard]] std::int64_t pssKiB(pid_t process);

// The sum over processTree(root).
[[nodiscard]] std::int64_t treePssKiB(pid_t root);

} // namespace quarnet::bench
