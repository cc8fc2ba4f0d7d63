// Figures of a running process read from /proc, for the benchmarks.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/processes.h"

namespace wordsets::bench {

inline long long statusValue(pid_t pid, const std::string& field) { return test::procValue(pid, "status", field); }
inline long long ioValue(pid_t pid, const std::string& field) { return test::procValue(pid, "io", field); }

// CPU time of the process so far, from the scheduler, in milliseconds: of
// every thread it has now (a helper thread, such as the one that loads a
// dictionary, counts as the program's own work).
inline double cpuMs(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double ns = 0;
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream in(task.path() / "schedstat");
    double n = 0;
    in >> n;
    ns += n;
  }
  return ns / 1e6;
}

// The same counted by the kernel in clock ticks, threads that ended
// included: coarse (10 ms), for work that takes longer than that.
inline double cpuMsAllThreads(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace wordsets::bench
