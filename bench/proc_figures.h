// Figures of a running process read from /proc, for the benchmarks.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace wordsets::bench {

// A field of /proc/PID/status ("VmHWM:", "voluntary_ctxt_switches:"); -1 if absent.
inline long long statusValue(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size()));
  return -1;
}

// A field of /proc/PID/io ("wchar:": bytes handed to write calls); -1 if absent.
inline long long ioValue(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size()));
  return -1;
}

// CPU time of the process so far, from the scheduler, in milliseconds.
inline double cpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e6;
}

}  // namespace wordsets::bench
