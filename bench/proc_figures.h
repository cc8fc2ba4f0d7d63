// Figures of a running process read from /proc, for the benchmarks.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

#include "common/processes.h"

namespace wordsets::bench {

inline long long statusValue(pid_t pid, const std::string& field) { return test::procValue(pid, "status", field); }
inline long long ioValue(pid_t pid, const std::string& field) { return test::procValue(pid, "io", field); }

// CPU time of the process so far, from the scheduler, in milliseconds.
inline double cpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e6;
}

}  // namespace wordsets::bench
