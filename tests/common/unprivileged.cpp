/*
 * Sets up what tests run as the user nobody: a shared group folder of root's files, and child
 * processes that become nobody to test a directory or to run work and send back a report through a
 * pipe. Each child drops the supplementary groups first, then the group ids, then the user ids,
 * because once the user id is nobody it can no longer change its groups or group ids. ReachableDir
 * needs root; its path stays empty when no candidate works, and the directory it made is removed
 * with it.
 */
#include "common/unprivileged.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <system_error>

namespace wordsets::test {

namespace fs = std::filesystem;

void makeGroupFolder() {
  // Each entry is removed, not the directory, so the current directory itself stays; mode 02775
  // below sets the setgid bit, so files made in it later take group kUsers.
  for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  ::chown(".", 0, kUsers);
  ::chmod(".", 02775);
  for (const auto& [name, bytes] : {std::pair<const char*, const char*>{"SPELL.idx", "W, words\r\n"}, {"W", "cat\r\n"}}) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its owner and mode change.
    std::ofstream(name, std::ios::binary) << bytes;
    ::chown(name, 0, kUsers);
    ::chmod(name, 0664);
  }
}

bool nobodyCanEnter(const std::string& dir) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // Exit code 2 (the drop failed) and 1 (no entry) both make the parent return false.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      ::_exit(2);
    ::_exit(::access(dir.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  // Retries only when a signal interrupted the wait.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::string> reportAsNobody(const std::vector<gid_t>& groups, const std::function<std::string()>& work) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      ::_exit(3);
    const std::string report = work();
    if (::write(out[1], report.data(), report.size()) < 0) ::_exit(4);
    ::_exit(0);
  }
  ::close(out[1]);
  std::string report;
  char chunk[4096];
  // Reads to end of file before waiting: the end comes only once the child exits, because the
  // parent closed its own write end; waiting first could leave the child blocked on a full pipe.
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) report.append(chunk, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Only exit code 3 means the child never became nobody; a failed write (4) still returns what
  // was read.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
  return report;
}

ReachableDir::ReachableDir() {
  if (::geteuid() != 0) {
    why_ = "needs root to become the user nobody";
    return;
  }
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  // TMPDIR first, through temp_directory_path, or /tmp when that fails.
  for (const fs::path& parent : {ec ? fs::path("/tmp") : tmp, fs::path("/tmp"), fs::path("/var/tmp"),
                                 fs::path("/dev/shm")}) {
    std::string name = (parent / "wordsets-nobody-XXXXXX").string();
    // mkdtemp replaces the X's in place and makes the directory mode 0700, which chmod opens to
    // 0755.
    if (::mkdtemp(name.data()) == nullptr) continue;
    ::chmod(name.c_str(), 0755);
    if (nobodyCanEnter(name)) {
      path_ = name;
      return;
    }
    // A candidate nobody cannot enter is removed, so none is left behind.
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

std::string ReachableDir::enterSetNobodyCannotWrite() const {
  const std::string set = path_ + "/set";
  const std::string state = path_ + "/state";
  std::filesystem::create_directory(set);
  std::filesystem::create_directory(state);
  ::chown(state.c_str(), kNobody, kNogroup);
  std::filesystem::current_path(set);
  ::chmod(set.c_str(), 0755);
  return state;
}

}  // namespace wordsets::test
