#include "app/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/failure.h"
#include "editor/editor_state.h"

namespace wordsets {

namespace {

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string keepEditorText(std::string& error) {
  const std::string base = editor.fileName.empty() ? "wordsets" : editor.fileName;
  std::string temp = base + ".save.XXXXXX";
  int fd = ::mkstemp(temp.data());  // mode 0600
  if (fd < 0) {
    error = errorText(errorCodeForErrno(errno));
    return {};
  }
  std::string text;
  for (int k = 1; k <= editor.lineCount && k <= kMaxLines; ++k) text += editor.LineBuffer[static_cast<size_t>(k)] + "\r\n";
  const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
  const int writeErrno = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    error = errorText(errorCodeForErrno(writeErrno));
    return {};
  }
  // link() never replaces an existing file: the first free name wins.
  for (int n = 0; n < 1000; ++n) {
    std::string name = n == 0 ? base + ".save" : base + "." + std::to_string(n) + ".save";
    if (::link(temp.c_str(), name.c_str()) == 0) {
      ::unlink(temp.c_str());
      return name;
    }
    if (errno != EEXIST) {
      error = errorText(errorCodeForErrno(errno));
      break;
    }
  }
  ::unlink(temp.c_str());
  if (error.empty()) error = "no free name";
  return {};
}

std::string keepTextAfterSignal() {
  if (editor.running == 0 || editor.lineCount == 0) return {};
  std::string error;
  const std::string kept = keepEditorText(error);
  return kept.empty() ? "wordsets: the text could not be kept: " + error : "wordsets: the text is kept in " + kept;
}

}  // namespace wordsets
