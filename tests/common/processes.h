// Other processes as the tests and benchmarks need them: one that runs (its
// start time read as the program reads it), a pid that no process has, and a
// figure of a running process from /proc.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace wordsets::test {

// Field 22 of /proc/PID/stat: clock ticks after boot when the process started.
inline long long startTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int n = 3; n <= 22; ++n) fields >> field;
  return std::stoll(field);
}

// This host as the program's file names hold it: letters, digits, '-' and
// '_', anything else as '_' (so that a name's dots stay its separators).
inline std::string hostInNames() {
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  std::string name = *host ? host : "localhost";
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return name;
}

// A pid that no process has: a child that has ended and been reaped.
inline pid_t endedPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A field of /proc/PID/FILE ("status": "VmHWM:"; "io": "rchar:"); -1 if absent.
inline long long procValue(pid_t pid, const std::string& file, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + field.size());
  return -1;
}

}  // namespace wordsets::test
