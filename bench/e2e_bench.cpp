// End-to-end figures of the real binary in a 25 x 80 pseudo-terminal: time to
// the first quiet screen, bytes sent per operation, time per key, CPU while
// idle, peak memory, and --check on 20 lists of 1000 words. Prints one table.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"
#include "proc_figures.h"

using wordsets::e2e::DemoCopy;
using wordsets::e2e::PtySession;
using Clock = std::chrono::steady_clock;

using wordsets::bench::statusValue;
using wordsets::bench::ioValue;

namespace {

double millisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A set whose only word file has 1000 lines: the demo sets' word lists and
// typing drills over and over, as a long word file of this program looks.
void writeBigSet(const std::string& dir) {
  std::ofstream(dir + "/SPELL.idx", std::ios::binary) << "BIG, a thousand lines\r\n";
  if (std::getenv("BENCH_LONG_LINES")) {  // the lines of the first measurements, 47 characters each
    std::ofstream big(dir + "/BIG", std::ios::binary);
    for (int i = 1; i <= 1000; ++i) big << "line " << i << " of the big word list for spelling drills\r\n";
    return;
  }
  std::vector<std::string> lines;
  if (std::getenv("BENCH_ACCENTS")) {  // only the accented demo list (UTF-8), over and over
    std::ifstream words(std::string(WORDSETS_DEMO_DIR) + "/ACCENTS");
    std::string line;
    while (std::getline(words, line)) lines.push_back(line.substr(0, line.find('\r')));
  }
  for (const char* set : {"SPELL.idx", "TYPE.idx"}) {
    if (!lines.empty()) break;
    std::ifstream catalog(std::string(WORDSETS_DEMO_DIR) + "/" + set);
    std::string entry;
    while (std::getline(catalog, entry)) {
      std::ifstream words(std::string(WORDSETS_DEMO_DIR) + "/" + entry.substr(0, entry.find(',')));
      std::string line;
      while (std::getline(words, line)) lines.push_back(line.substr(0, line.find('\r')));
    }
  }
  std::ofstream big(dir + "/BIG", std::ios::binary);
  for (size_t i = 0; i < 1000; ++i) big << lines[i % lines.size()] << "\r\n";
}

// utime + stime of the process in clock ticks, and its context switches.
long long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string s;
  std::getline(stat, s);
  size_t close = s.rfind(')');
  std::vector<std::string> fields;
  size_t pos = close + 2;
  while (pos < s.size()) {
    size_t next = s.find(' ', pos);
    fields.push_back(s.substr(pos, next - pos));
    if (next == std::string::npos) break;
    pos = next + 1;
  }
  return std::stoll(fields[11]) + std::stoll(fields[12]);
}


void row(const char* what, double value, const char* unit) {
  std::printf("| %-44s | %10.2f | %-6s |\n", what, value, unit);
}

// Milliseconds from the start of `wordsets --check ARGS` in `dir`, with no
// terminal and its output thrown away, to its end; -1 when it did not end
// with 0 or 1.
double checkMillis(const std::string& dir, const std::vector<std::string>& args) {
  auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(WORDSETS_BINARY), const_cast<char*>("--check")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(WORDSETS_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = millisSince(t0);
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? ms : -1;
}

// wordsets --check on a set of 20 lists of 1000 words each (the demo SPELL
// set's words over and over) against the system's en_GB, and on a list of
// one word: the dictionary's load and the program's start. Skipped, with a
// note, where hunspell-en-gb is not installed.
void checkRows(const std::string& dir) {
  struct stat st {};
  if (stat("/usr/share/hunspell/en_GB.dic", &st) != 0) {
    std::fprintf(stderr, "no --check rows: hunspell-en-gb is not installed (make deps)\n");
    return;
  }
  std::vector<std::string> words;
  std::ifstream catalog(std::string(WORDSETS_DEMO_DIR) + "/SPELL.idx");
  for (std::string entry; std::getline(catalog, entry);) {
    if (entry.starts_with("ACCENTS")) continue;  // other languages
    std::ifstream list(std::string(WORDSETS_DEMO_DIR) + "/" + entry.substr(0, entry.find(',')));
    for (std::string word; list >> word;) words.push_back(word);
  }
  const std::string set = dir + "/check";
  std::system(("mkdir -p " + set).c_str());
  std::ofstream idx(set + "/SPELL.idx", std::ios::binary);
  for (int f = 1; f <= 20; ++f) {
    idx << "LIST" << f << ", a thousand words\r\n";
    std::ofstream list(set + "/LIST" + std::to_string(f), std::ios::binary);
    for (int w = 0; w < 1000; ++w) list << words[static_cast<size_t>(f * 1000 + w) % words.size()] << "\r\n";
  }
  idx << "ONE, one word\r\n";
  std::ofstream(set + "/ONE", std::ios::binary) << "colour\r\n";
  idx.close();
  std::vector<double> all, one;
  for (int i = 0; i < 5; ++i) {
    all.push_back(checkMillis(set, {"--lang", "en_GB"}));
    one.push_back(checkMillis(set, {"--lang", "en_GB", "ONE"}));
  }
  row("--check 20 lists of 1000 words, en_GB", median(all), "ms");
  row("--check one word: start and en_GB's load", median(one), "ms");
  row("--check 20 x 1000 words, the load left out", median(all) - median(one), "ms");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "--rows-only")
    std::printf("| %-44s | %10s | %-6s |\n|%s|%s|%s|\n", "wordsets, 80 x 25 terminal", "value", "unit",
                std::string(46, '-').c_str(), std::string(12, '-').c_str(), std::string(8, '-').c_str());
  if (mode == "--header-only") return 0;
  DemoCopy demo;
  writeBigSet(demo.path());

  std::vector<double> starts;
  for (int i = 0; i < 15; ++i) {
    auto t0 = Clock::now();
    PtySession s(demo.path(), {});
    starts.push_back(millisSince(t0));
    s.keys("{Esc}");
    s.waitExit();
  }
  row("start-up to a quiet screen (median of 15)", median(starts), "ms");

  {
    std::string menuDir = demo.path() + "/menu";
    std::system(("mkdir -p " + menuDir + " && cp " WORDSETS_DEMO_DIR "/* " + menuDir).c_str());
    PtySession s(menuDir, {});
    size_t mark = s.bytesWritten();
    for (int i = 0; i < 10; ++i) s.keys("{Down}");
    row("catalog menu Down, bytes per key", (s.bytesWritten() - mark) / 10.0, "bytes");
    auto t0 = Clock::now();
    s.keys("{Esc}");
    s.waitExit();
    row("Esc in the menu to the program's end", millisSince(t0), "ms");
  }

  std::vector<double> loads, saves;
  for (int i = 0; i < 5; ++i) {
    PtySession e(demo.path(), {});
    e.keys("{Enter}");
    auto t0 = Clock::now();
    e.keys("y{Enter}");
    loads.push_back(millisSince(t0));
    e.keys("{F7}");
    t0 = Clock::now();
    e.keys("y{Enter}");
    saves.push_back(millisSince(t0));
    e.keys("{Esc}");
    e.waitExit();
  }
  row("load a 1000-line file to its first screen", median(loads), "ms");
  row("save a 1000-line file and show the menu", median(saves), "ms");

  PtySession s(demo.path(), {});
  s.keys("{Enter}y{Enter}");
  size_t mark = s.bytesWritten();
  for (int i = 0; i < 40; ++i) s.keys("{PgDn}");
  row("bytes per line moved by paging (40 PgDn)", (s.bytesWritten() - mark) / 440.0, "bytes");
  s.keys("{F3}");

  mark = s.bytesWritten();
  int typed = 0;
  for (int line = 0; line < 4; ++line) {
    for (int i = 0; i < 50; ++i, ++typed) s.keys(std::string(1, static_cast<char>('a' + i % 26)));
    s.keys("{Down}{Home}");
  }
  // The Down and Home between the lines are small next to 200 characters.
  row("bytes per typed character (200 typed)", (s.bytesWritten() - mark) / static_cast<double>(typed), "bytes");

  std::string burst;
  for (int i = 0; i < 500; ++i) burst += "{Down}";
  auto t0 = Clock::now();
  s.keys("{F3}" + burst);
  row("burst of 500 Down keys, time per key", millisSince(t0) / 500.0, "ms");
  std::string typing(500, 'x');
  s.keys("{F3}");
  t0 = Clock::now();
  s.keys(typing);
  row("burst of 500 typed keys, time per key", millisSince(t0) / 500.0, "ms");

  // The text typed above is not on disk: it is put aside in its journal two
  // seconds after the first key, and from then on the program sleeps.
  s.waitQuiet();
  usleep(2'500'000);
  long long ticks = cpuTicks(s.pid());
  long long switches = statusValue(s.pid(), "voluntary_ctxt_switches:");
  usleep(2'000'000);
  row("CPU idle 2 s, unsaved text put aside", (cpuTicks(s.pid()) - ticks) * 1000.0 / sysconf(_SC_CLK_TCK), "ms");
  row("wake-ups idle 2 s, unsaved text put aside", static_cast<double>(statusValue(s.pid(), "voluntary_ctxt_switches:") - switches),
      "count");

  // What the journal writes while someone types steadily: the bytes handed to
  // write() that did not go to the terminal. 1000 keys at 50 a second.
  const long long written = ioValue(s.pid(), "wchar:");
  mark = s.bytesWritten();
  for (int i = 0; i < 1000; ++i) {
    s.sendNow(std::string(1, static_cast<char>('a' + i % 26)));
    usleep(20'000);
  }
  s.waitQuiet();
  usleep(2'500'000);
  row("journal bytes per 1000 keys typed, 50/s",
      static_cast<double>(ioValue(s.pid(), "wchar:") - written - static_cast<long long>(s.bytesWritten() - mark)),
      "bytes");
  row("peak resident memory, 1000-line file loaded", static_cast<double>(statusValue(s.pid(), "VmHWM:")), "KiB");
  kill(s.pid(), SIGKILL);
  checkRows(demo.path());
  return 0;
}
