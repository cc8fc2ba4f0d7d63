#include "safety/unparsable_files.h"

#include <charconv>
#include <string_view>
#include <unordered_map>

#include "files/text_files.h"
#include "safety/state_directory.h"

namespace wordsets {

namespace {

constexpr std::string_view kMemoryName = "/unparsable-files";
constexpr std::string_view kHeader = "wordsets unparsable files\n";
// A bound whatever happens: more such files than this are read each time.
constexpr size_t kMostRemembered = 100000;
constexpr size_t kLargestMemory = 32 * 1024 * 1024;

// A file as it stood when it did not parse.
struct Stood {
  long long size = 0;
  long long modifiedNs = 0;
  unsigned long long inode = 0;
  bool operator==(const Stood&) const = default;
};

Stood stoodOf(const struct stat& st) {
  return {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<unsigned long long>(st.st_ino)};
}

// The memory of one look (loaded by its first question, let go by
// saveUnparsableMemory, so that each look reads what other copies wrote).
struct Memory {
  bool loaded = false;
  bool changed = false;                          // learnt something not yet written
  std::string file;                              // where it is kept; "" without a state directory
  std::unordered_map<std::string, Stood> files;  // by full path
  std::string here;                              // the current directory's real path and '/', once asked
};
Memory memory;

bool readNumber(std::string_view& line, auto& n) {
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), n);
  if (error != std::errc() || end == line.data() + line.size() || *end != ' ') return false;
  line.remove_prefix(static_cast<size_t>(end - line.data()) + 1);
  return true;
}

// Lines of "<size> <modified ns> <inode> <full path>"; a line that does
// not read so is skipped (its file is read again).
void load() {
  memory = Memory{};
  memory.loaded = true;
  const std::string dir = stateDirectory();
  if (dir.empty()) return;
  memory.file = dir + std::string(kMemoryName);
  const std::string text = readSmallFile(memory.file, kLargestMemory);
  if (!text.starts_with(kHeader)) return;
  std::string_view rest = std::string_view(text).substr(kHeader.size());
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) break;  // cut short: not ours
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    Stood stood;
    if (readNumber(line, stood.size) && readNumber(line, stood.modifiedNs) && readNumber(line, stood.inode) &&
        line.starts_with('/'))
      memory.files.emplace(line, stood);
  }
}

Memory& current() {
  if (!memory.loaded) load();
  return memory;
}

// A name in the current directory is made full without asking the system
// for the directory again and again (a folder may hold thousands of them).
std::string fullPathFor(Memory& m, const std::string& path) {
  if (path.starts_with('/')) return path;
  const std::string_view name = path.starts_with("./") ? std::string_view(path).substr(2) : std::string_view(path);
  if (name.find('/') != std::string_view::npos) return fullPathOf(path);
  if (m.here.empty()) {
    const std::string probe = fullPathOf("x");
    m.here = probe.substr(0, probe.size() - 1);
  }
  return m.here + std::string(name);
}

}  // namespace

bool knownUnparsable(const std::string& path, const struct stat& st) {
  Memory& m = current();
  if (m.files.empty()) return false;
  const auto found = m.files.find(fullPathFor(m, path));
  return found != m.files.end() && found->second == stoodOf(st);
}

void rememberUnparsable(const std::string& path, const struct stat& st) {
  Memory& m = current();
  if (m.file.empty() || !S_ISREG(st.st_mode) || m.files.size() >= kMostRemembered) return;
  const std::string full = fullPathFor(m, path);
  if (full.find('\n') != std::string::npos) return;
  m.files[full] = stoodOf(st);
  m.changed = true;
}

void saveUnparsableMemory() {
  Memory& m = memory;
  if (m.changed && !m.file.empty() && makeStateDirectory(m.file.substr(0, m.file.size() - kMemoryName.size()))) {
    std::string text(kHeader);
    for (const auto& [path, stood] : m.files) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0 || stoodOf(st) != stood) continue;  // gone or changed: forgotten
      text += std::to_string(stood.size) + " " + std::to_string(stood.modifiedNs) + " " + std::to_string(stood.inode) +
              " " + path + "\n";
    }
    replaceSmallFile(m.file, text, 0600, Durability::Unsynced);
  }
  m = Memory{};
}

}  // namespace wordsets
