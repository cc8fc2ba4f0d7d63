/*
 * Finds the state directory from $XDG_STATE_HOME or $HOME, makes it with any missing parents at
 * 0700, and names and checks this user's private temporary directory by effective uid. It also
 * turns a name into a full path by resolving only its directory, so the file itself need not
 * exist, and that path into one file name (stateKey).
 */
#include "safety/state_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/hash.h"

namespace wordsets {

std::string stateDirectory() {
  const char* xdg = std::getenv("XDG_STATE_HOME");  // relative values are to be ignored
  if (xdg && *xdg == '/') return std::string(xdg) + "/wordsets";
  const char* home = std::getenv("HOME");
  return home && *home == '/' ? std::string(home) + "/.local/state/wordsets" : "";
}

bool makeStateDirectory(const std::string& dir) {
  // Starts past the leading '/', making each prefix in turn; EEXIST is let through, so the closing
  // stat confirms a directory rather than a file.
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    if (::mkdir(dir.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string privateTempPath() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp ? tmp : "/tmp") + "/wordsets-" + std::to_string(::geteuid());
}

std::string privateTempDirectory(bool make) {
  const std::string dir = privateTempPath();
  if (make && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
  struct stat st {};
  // lstat, so a symbolic link in its place is refused rather than followed.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    return "";
  return dir;
}

std::string fullPathOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  // "/x" keeps "/" as its directory instead of "".
  const std::string dir = slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
  char* real = ::realpath(dir.c_str(), nullptr);
  const std::string full = std::string(real ? real : dir) + "/" + name.substr(slash + 1);
  std::free(real);
  return full;
}

std::string stateKey(const std::string& full) {
  std::string key;
  for (char c : full) key += c == '%' ? "%25" : c == '/' ? "%2F" : std::string(1, c);
  // Room is left in a file name's 255 bytes for what goes around the key.
  constexpr size_t kLongest = 180;
  if (key.size() <= kLongest) return key;
  std::uint64_t hash = kFnvStart;
  for (unsigned char c : full) hash = fnvStep(hash, c);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  // A 200-byte key keeps its last 163 bytes, then "~" and 16 hex digits: 180 in all.
  return key.substr(key.size() - (kLongest - 17)) + "~" + hex;
}

}  // namespace wordsets
