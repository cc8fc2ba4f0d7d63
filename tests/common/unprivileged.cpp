#include "common/unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace wordsets::test {

namespace fs = std::filesystem;

bool nobodyCanEnter(const std::string& dir) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      ::_exit(2);
    ::_exit(::access(dir.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ReachableDir::ReachableDir() {
  if (::geteuid() != 0) {
    why_ = "needs root to become the user nobody";
    return;
  }
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  for (const fs::path& parent : {ec ? fs::path("/tmp") : tmp, fs::path("/tmp"), fs::path("/var/tmp"),
                                 fs::path("/dev/shm")}) {
    std::string name = (parent / "wordsets-nobody-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) continue;
    ::chmod(name.c_str(), 0755);
    if (nobodyCanEnter(name)) {
      path_ = name;
      return;
    }
    fs::remove_all(name, ec);
  }
  why_ = "no temporary directory the user nobody can enter (TMPDIR, /tmp, /var/tmp, /dev/shm)";
}

ReachableDir::~ReachableDir() {
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ReachableDir::copyProgram(const std::string& program) const {
  const fs::path copy = fs::path(path_) / fs::path(program).filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  ::chmod(copy.c_str(), 0755);
  return copy.string();
}

}  // namespace wordsets::test
