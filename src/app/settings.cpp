#include "app/settings.h"

#include <optional>
#include <vector>

#include "text/numbers.h"

namespace wordsets {

std::string catalogModeFor(const std::string& arguments) {
  return upperCase(arguments).find("TYPE") != std::string::npos ? "TYPE" : "SPELL";
}

namespace {

// The choice a value names ("cp437", "utf8", in any case); nothing for another.
std::optional<ReadAs> readAsValue(const std::string& value) {
  const std::string v = upperCase(value);
  if (v == "CP437") return ReadAs::Cp437;
  if (v == "UTF8" || v == "UTF-8") return ReadAs::Utf8;
  return std::nullopt;
}

ReadAsChoice namedChoice(const std::string& source, const std::string& value) {
  if (const std::optional<ReadAs> readAs = readAsValue(value)) return {*readAs, {}};
  return {ReadAs::Guess, source + " takes cp437 or utf8" + (value.empty() ? "" : ", not '" + value + "'")};
}

}  // namespace

ReadAsChoice readAsChoice(const std::string& arguments, const char* environment) {
  const std::vector<std::string> words = blankSeparatedWords(arguments);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (upperCase(word).starts_with("--READ-AS=")) return namedChoice("--read-as", word.substr(10));
    if (upperCase(word) != "--READ-AS") continue;
    return namedChoice("--read-as", i + 1 < words.size() ? words[i + 1] : "");
  }
  if (environment && *environment) return namedChoice("WORDSETS_READ_AS", environment);
  return {};
}

SettingsChoice settingsFrom(const std::string& arguments, const EnvironmentLookup& environment) {
  SettingsChoice choice;
  Settings& s = choice.settings;
  s.catalogMode = catalogModeFor(arguments);
  const char* encoding = environment("WORDSETS_ENCODING");
  const bool cp437 = upperCase(arguments).find("--CP437") != std::string::npos ||
                     (encoding && upperCase(encoding) == "CP437");
  s.plainEncoding = cp437 ? Encoding::Cp437 : Encoding::Utf8;
  const ReadAsChoice readAs = readAsChoice(arguments, environment("WORDSETS_READ_AS"));
  s.readAs = readAs.readAs;
  choice.error = readAs.error;
  return choice;
}

}  // namespace wordsets
