// Other processes as the tests need them: one that runs (its start time read
// as the program reads it) and a pid that no process has.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A pid that no process has: a child that has ended and been reaped.
inline pid_t endedPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

}  // namespace wordsets::test
