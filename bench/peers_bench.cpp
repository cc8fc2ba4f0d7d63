// wordsets beside the terminal editors installed on this machine, in one run:
// the same 80 x 25 pseudo-terminal, the same 1000-line word list (28
// characters a line on average), the same keys, median of 5. Editors that are
// not installed are skipped with a line; installing them is the reader's
// choice (nano, mg, ne, vim from Debian).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_session.h"
#include "proc_figures.h"

using wordsets::e2e::DemoCopy;
using wordsets::e2e::PtySession;
using wordsets::bench::cpuMs;
using wordsets::bench::statusValue;

namespace {

struct Editor {
  std::string name;
  std::string program;               // empty: wordsets
  std::vector<std::string> args;     // the word file is the last one
  std::string open;                  // keys from start-up to the file on the screen
  std::string startTyping;           // keys before typing (vim's insert)
  std::string lineStart = "{Home}";  // to the line's first column (mg leaves Home unbound)
};

// A word list of 1000 lines averaging 28 characters, each starting with its
// number so that the lines a page moves can be read off the screen. The
// peers check no words, so the set is compared without its languages
// (`checked`: kept, for what checking costs on its own).
enum class Words { Unchecked, Checked };
void writeWordList(const std::string& dir, Words words = Words::Unchecked) {
  if (words == Words::Unchecked) std::remove((dir + "/SPELL.lang").c_str());
  const char* choices[] = {"cat", "dog", "sun", "apple", "banana", "river", "mountain", "spelling", "drill", "teacher"};
  std::ofstream list(dir + "/BIG", std::ios::binary);
  unsigned seed = 7;
  for (int line = 0; line < 1000; ++line) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", line + 1);
    std::string text = number;
    while (text.size() < static_cast<size_t>(24 + line % 9)) {
      seed = seed * 1103515245 + 12345;
      text += (text.empty() ? "" : " ") + std::string(choices[(seed >> 16) % 10]);
    }
    list << text << "\r\n";
  }
  std::ofstream(dir + "/SPELL.idx", std::ios::binary) << "BIG, a thousand lines\r\n";
}

struct Figures {
  double startCpu, bytesPerPgDn, linesPerPgDn, bytesPerLine, bytesPerChar, totalBytes, peakKiB, idleCpu, idleWakeups;
  double pagingCpu, cursorCpu, typingCpu;  // CPU per key, microseconds
  double pacedTypingCpu;                   // the same at a person's pace, what follows the keys included
};

// The number of the first list line on the screen (0 when none shows).
int firstLineShown(const PtySession& s) {
  for (int r = 1; r <= 25; ++r) {
    const std::string row = s.row(r);
    if (row.size() > 4 && std::isdigit(static_cast<unsigned char>(row[0])) && row[4] == ' ')
      return std::atoi(row.substr(0, 4).c_str());
  }
  return 0;
}

// Sends `count` keys one at a time, each answered before the next (as a
// typist would), and returns the CPU they cost, in microseconds a key. `key`
// gives the i-th key's script.
template <typename KeyAt>
double cpuPerKey(PtySession& s, int count, KeyAt key) {
  const double before = cpuMs(s.pid());
  for (int i = 0; i < count; ++i) s.keys(key(i));
  return (cpuMs(s.pid()) - before) * 1000 / count;
}

// People type at about five keys a second, and what an editor does between
// keys (wordsets writes its journal of unsaved text 2 s after a key, again
// and again while typing goes on) counts too: kPacedKeys characters on a
// line of their own, one every 200 ms, and the CPU from the first until
// 2.5 s after the last, in microseconds a key.
constexpr int kPacedKeys = 60;
double pacedTypingCpu(PtySession& s, const Editor& e) {
  s.keys("{Down}" + e.lineStart);
  s.waitQuiet();
  const double before = cpuMs(s.pid());
  for (int i = 0; i < kPacedKeys; ++i) {
    s.keys(std::string(1, static_cast<char>('a' + i % 26)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  return (cpuMs(s.pid()) - before) * 1000 / kPacedKeys;
}

// One run in a directory of its own: a run ends with a kill, and what it
// leaves (wordsets' journal of unsaved text, an editor's swap file) would
// put a question in the next run's way.
Figures measure(const Editor& e) {
  DemoCopy dir;
  writeWordList(dir.path());
  Figures f{};
  std::vector<std::string> args = e.args;
  PtySession s(dir.path(), args, {}, nullptr, e.program);
  if (!e.open.empty()) s.keys(e.open);
  f.startCpu = cpuMs(s.pid());
  size_t mark = s.bytesWritten();
  const int top = firstLineShown(s);
  f.pagingCpu = cpuPerKey(s, 20, [](int) { return "{PgDn}"; });
  f.bytesPerPgDn = (s.bytesWritten() - mark) / 20.0;
  f.linesPerPgDn = (firstLineShown(s) - top) / 20.0;
  f.bytesPerLine = f.linesPerPgDn > 0 ? f.bytesPerPgDn / f.linesPerPgDn : 0;
  f.cursorCpu = cpuPerKey(s, 100, [](int) { return "{Down}"; });
  if (!e.startTyping.empty()) s.keys(e.startTyping);
  // 200 characters, 40 at the start of each of 5 lines (no line reaches the
  // margin, so no editor wraps); only the typed keys are counted.
  double typingCpu = 0;
  size_t typedBytes = 0;
  for (int line = 0; line < 5; ++line) {
    s.keys("{Down}" + e.lineStart);
    mark = s.bytesWritten();
    typingCpu += cpuPerKey(s, 40, [](int i) { return std::string(1, static_cast<char>('a' + i % 26)); }) / 5;
    typedBytes += s.bytesWritten() - mark;
  }
  f.typingCpu = typingCpu;
  f.bytesPerChar = static_cast<double>(typedBytes) / 200.0;
  f.totalBytes = static_cast<double>(s.bytesWritten());
  f.peakKiB = static_cast<double>(statusValue(s.pid(), "VmHWM:"));
  f.pacedTypingCpu = pacedTypingCpu(s, e);  // after the totals, which it would change
  s.waitQuiet();
  // Idle means after wordsets has put its unsaved text aside (2 s after the
  // first key since it last did): that one write is not a wake-up of idling.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const double cpu = cpuMs(s.pid());
  const long long wakeups = statusValue(s.pid(), "voluntary_ctxt_switches:");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  f.idleCpu = cpuMs(s.pid()) - cpu;
  f.idleWakeups = static_cast<double>(statusValue(s.pid(), "voluntary_ctxt_switches:") - wakeups);
  return f;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// CPU on this shared machine varies from run to run: each figure is the
// median of the runs (5, or BENCH_RUNS), the runs of the editors
// interleaved so that a busy moment does not fall on one editor alone, and
// each round begun by the next editor: the first of a round measured
// slower than the same binary run second (1.1-1.6 times its CPU a key).
// Every run's figures are kept: the CPU rows are also compared run by run.
std::vector<std::vector<Figures>> interleavedRuns(const std::vector<Editor>& editors, int count) {
  std::vector<std::vector<Figures>> runs(editors.size(), std::vector<Figures>(static_cast<size_t>(count)));
  for (int i = 0; i < count; ++i)
    for (size_t j = 0; j < editors.size(); ++j) {
      const size_t k = (static_cast<size_t>(i) + j) % editors.size();
      runs[k][static_cast<size_t>(i)] = measure(editors[k]);
    }
  return runs;
}

std::vector<Figures> mediansOf(const std::vector<std::vector<Figures>>& runs) {
  std::vector<Figures> medians;
  for (const std::vector<Figures>& r : runs) {
    auto med = [&r](double Figures::*field) {
      std::vector<double> v;
      for (const Figures& f : r) v.push_back(f.*field);
      return median(v);
    };
    medians.push_back({med(&Figures::startCpu), med(&Figures::bytesPerPgDn), med(&Figures::linesPerPgDn),
                       med(&Figures::bytesPerLine), med(&Figures::bytesPerChar), med(&Figures::totalBytes),
                       med(&Figures::peakKiB), med(&Figures::idleCpu), med(&Figures::idleWakeups),
                       med(&Figures::pagingCpu), med(&Figures::cursorCpu), med(&Figures::typingCpu),
                       med(&Figures::pacedTypingCpu)});
  }
  return medians;
}

// wordsets' figure over the other editor's in the run measured next to it,
// for each run: the median and the range. A slow spell of the machine then
// weighs on both sides of a ratio instead of on one editor's median.
struct Paired {
  double median, low, high;
};
Paired pairedRatio(const std::vector<Figures>& ours, const std::vector<Figures>& theirs, double Figures::*field) {
  std::vector<double> ratios;
  for (size_t i = 0; i < ours.size(); ++i)
    if (theirs[i].*field > 0) ratios.push_back(ours[i].*field / (theirs[i].*field));
  if (ratios.empty()) return {0, 0, 0};
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  return {median(ratios), *low, *high};
}

std::string installed(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    const std::string path = std::string(dir) + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// What checking the words costs wordsets, which no peer does: the set's
// languages kept (en_GB), the file opened, and once the dictionary is in and
// the screen still, the CPU of every thread (the loading one ended) and the
// peak memory.
void printCheckingCost() {
  DemoCopy dir;
  writeWordList(dir.path(), Words::Checked);
  PtySession s(dir.path(), {}, {}, nullptr, "");
  s.keys("{Enter}y{Enter}");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  s.waitQuiet();
  std::printf("\nChecking the words against en_GB (the set's language; no peer checks words), one run:\n"
              "CPU to the file's first screen and its marks, every thread: %.0f ms; peak resident memory: %lld KiB.\n",
              wordsets::bench::cpuMsAllThreads(s.pid()), statusValue(s.pid(), "VmHWM:"));
}

}  // namespace

int main() {
  std::vector<Editor> editors = {{"wordsets", "", {}, "{Enter}y{Enter}", ""}};
  const std::vector<Editor> peers = {
      {"nano", "nano", {"--ignorercfiles", "BIG"}, "", ""},
      {"mg", "mg", {"-n", "BIG"}, "", "", "\x01"},
      {"ne", "ne", {"--noconfig", "BIG"}, "", ""},
      {"vim", "vim", {"-u", "NONE", "-i", "NONE", "-N", "-n", "BIG"}, "", "i"},
  };
  // BENCH_PEERS=mg,nano runs only those; BENCH_BEFORE=path runs another
  // wordsets binary (an earlier build) beside this one, as "before".
  const char* only = std::getenv("BENCH_PEERS");
  if (const char* before = std::getenv("BENCH_BEFORE")) editors.push_back({"before", before, {}, "{Enter}y{Enter}", ""});
  for (Editor peer : peers) {
    if (only && ("," + std::string(only) + ",").find("," + peer.name + ",") == std::string::npos) continue;
    peer.program = installed(peer.program);
    if (peer.program.empty()) {
      std::printf("%s: not installed, skipped\n", peer.name.c_str());
      continue;
    }
    editors.push_back(peer);
  }
  const char* runsWanted = std::getenv("BENCH_RUNS");
  const int runCount = std::max(1, runsWanted ? std::atoi(runsWanted) : 5);
  const std::vector<std::vector<Figures>> runs = interleavedRuns(editors, runCount);
  const std::vector<Figures> figures = mediansOf(runs);

  struct Row {
    const char* what;
    double Figures::*field;
    bool compared = true;  // in the table of ratios (lines moved is no cost)
  } rows[] = {
      {"CPU to the file's first screen, ms", &Figures::startCpu},
      {"CPU per PgDn, us", &Figures::pagingCpu},
      {"CPU per Down key, us", &Figures::cursorCpu},
      {"CPU per typed character, us", &Figures::typingCpu},
      {"CPU per character at 5 keys/s, us", &Figures::pacedTypingCpu},
      {"bytes per PgDn", &Figures::bytesPerPgDn},
      {"lines a PgDn moves", &Figures::linesPerPgDn, false},
      {"bytes per line moved by PgDn", &Figures::bytesPerLine},
      {"bytes per typed character", &Figures::bytesPerChar},
      {"total bytes of the run", &Figures::totalBytes},
      {"peak resident memory, KiB", &Figures::peakKiB},
      {"idle CPU for 2 s, text aside, ms", &Figures::idleCpu},
      {"idle wake-ups for 2 s, text aside", &Figures::idleWakeups},
  };
  std::printf("\n| %-36s |", ("median of " + std::to_string(runCount) + ", 80 x 25").c_str());
  for (const Editor& e : editors) std::printf(" %10s |", e.name.c_str());
  std::printf("\n|%s|", std::string(38, '-').c_str());
  for (size_t i = 0; i < editors.size(); ++i) std::printf("%s|", std::string(12, '-').c_str());
  std::printf("\n");
  for (const Row& r : rows) {
    std::printf("| %-36s |", r.what);
    for (const Figures& f : figures) std::printf(" %10.1f |", f.*r.field);
    std::printf("\n");
  }
  std::printf("\nEach peer's figure as a multiple of wordsets' (above 1: wordsets leads):\n\n");
  std::printf("| %-36s |", "peer / wordsets");
  for (size_t i = 1; i < editors.size(); ++i) std::printf(" %10s |", editors[i].name.c_str());
  std::printf("\n|%s|", std::string(38, '-').c_str());
  for (size_t i = 1; i < editors.size(); ++i) std::printf("%s|", std::string(12, '-').c_str());
  std::printf("\n");
  for (const Row& r : rows) {
    if (!r.compared) continue;
    std::printf("| %-36s |", r.what);
    for (size_t i = 1; i < figures.size(); ++i) {
      const double ours = figures[0].*r.field, theirs = figures[i].*r.field;
      if (ours == 0)
        std::printf(" %10s |", theirs == 0 ? "tie" : "lead");
      else
        std::printf(" %9.2fx |", theirs / ours);
    }
    std::printf("\n");
  }
  if (figures.size() < 2) return 0;
  std::printf("\nCPU per key beside the best peer (below 1: wordsets leads):\n\n");
  std::printf("| %-36s | %10s | %10s | %10s |\n", "CPU per key, us", "wordsets", "best peer", "ratio");
  std::printf("|%s|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(12, '-').c_str(),
              std::string(12, '-').c_str(), std::string(12, '-').c_str());
  for (const Row& r : rows) {
    if (r.field != &Figures::pagingCpu && r.field != &Figures::cursorCpu && r.field != &Figures::typingCpu &&
        r.field != &Figures::pacedTypingCpu)
      continue;
    size_t best = 0;  // among the peers, not an earlier wordsets
    for (size_t i = 1; i < figures.size(); ++i)
      if (editors[i].name != "before" && (best == 0 || figures[i].*r.field < figures[best].*r.field)) best = i;
    if (best == 0) continue;
    const double ours = figures[0].*r.field, theirs = figures[best].*r.field;
    std::printf("| %-36s | %10.1f | %4s %5.1f | %9.2fx |\n", r.what, ours, editors[best].name.c_str(), theirs,
                theirs > 0 ? ours / theirs : 0.0);
  }
  std::printf("\nRun by run, wordsets' CPU over each other's in the run next to it (below 1: wordsets leads;\n"
              "median, and the lowest and highest of the %d runs):\n\n",
              runCount);
  std::printf("| %-36s |", "wordsets / other, by run");
  for (size_t i = 1; i < editors.size(); ++i) std::printf(" %18s |", editors[i].name.c_str());
  std::printf("\n|%s|", std::string(38, '-').c_str());
  for (size_t i = 1; i < editors.size(); ++i) std::printf("%s|", std::string(20, '-').c_str());
  std::printf("\n");
  for (const Row& r : rows) {
    if (r.field != &Figures::startCpu && r.field != &Figures::pagingCpu && r.field != &Figures::cursorCpu &&
        r.field != &Figures::typingCpu && r.field != &Figures::pacedTypingCpu)
      continue;
    std::printf("| %-36s |", r.what);
    for (size_t i = 1; i < editors.size(); ++i) {
      const Paired p = pairedRatio(runs[0], runs[i], r.field);
      std::printf(" %5.2fx (%4.2f-%4.2f) |", p.median, p.low, p.high);
    }
    std::printf("\n");
  }
  printCheckingCost();
  return 0;
}
