// Flow tests: the program's screens driven through the headless backend in a
// temporary directory, with the screen read back as UTF-8 rows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "console/headless_backend.h"

namespace wordsets::test {

// A screen row (or rows from..to joined by newlines) with the code page 437
// glyphs as UTF-8, so expectations read like the screen.
std::string screenRow(int row);
std::string screenRows(int from, int to);
std::string utf8(const std::string& cp437Text);

// A key script of the key n times ("{Down}", 3 gives "{Down}{Down}{Down}").
std::string times(const std::string& key, int n);

// Colour pair of a cell as "fg/bg".
std::string colourAt(int row, int column);

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void writeFile(const std::string& name, const std::string& bytes);
  std::string readFile(const std::string& name) const;
  bool fileExists(const std::string& name) const;

  void keys(const std::string& script) { backend_.setKeys(script); }

  // Runs the code until the key script runs out (returns -1), the program
  // ends (returns its exit status) or starts afresh (-4); -2 when it returned.
  int run(const std::function<void()>& code);

  HeadlessBackend backend_;
  std::filesystem::path dir_;
  std::filesystem::path oldDir_;
};

}  // namespace wordsets::test
