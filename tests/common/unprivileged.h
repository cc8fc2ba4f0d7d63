// Tests that run something as the user nobody need what it runs and reads to
// be reachable by nobody. A checkout may sit below a directory only its owner
// can enter (root's home, any `mktemp -d`), and TMPDIR may be one too, so such
// tests work in a fresh directory of their own, checked reachable first.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wordsets::test {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kUsers = 100;  // the group of a shared folder

// The current directory emptied and made a folder its group shares (root's,
// group kUsers, mode 2775), holding a set of root's files (mode 0664): a
// catalog listing W, and W.
void makeGroupFolder();

// Whether the user nobody can enter the directory (every directory above it
// included); asked of a child process that has become nobody.
bool nobodyCanEnter(const std::string& dir);

// Runs the work in a child process that has become nobody (with these extra
// groups) and returns the report it gave; nothing when the child could not
// become nobody.
std::optional<std::string> reportAsNobody(const std::vector<gid_t>& groups, const std::function<std::string()>& work);

// A fresh directory (mode 0755) that nobody can enter, removed at the end:
// under TMPDIR if nobody can reach it, else /tmp, /var/tmp or /dev/shm.
// path() is empty and why() says why when no such directory can be made (not
// root, or no candidate reachable).
class ReachableDir {
 public:
  ReachableDir();
  ~ReachableDir();
  ReachableDir(const ReachableDir&) = delete;
  ReachableDir& operator=(const ReachableDir&) = delete;

  const std::string& path() const { return path_; }
  const std::string& why() const { return why_; }
  // Copies a program into the directory (mode 0755) so nobody can run it;
  // returns the copy's path.
  std::string copyProgram(const std::string& program) const;
  // A set in it that nobody may not write (root's, mode 0755), made the
  // current directory, and a state directory beside it that nobody owns;
  // returns the state directory's path.
  std::string enterSetNobodyCannotWrite() const;

 private:
  std::string path_;
  std::string why_;
};

}  // namespace wordsets::test
