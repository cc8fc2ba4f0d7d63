/*
 * Builds the program's settings from its argument string and an environment lookup: the catalog
 * mode, the read-as choice and the encoding for new plain files, along with at most one error
 * message.
 */
#include "app/settings.h"

#include <optional>
#include <vector>

#include "text/numbers.h"

namespace wordsets {

std::string catalogModeFor(const std::string& arguments) {
  // Matches "TYPE" anywhere in the arguments and in any case, so both "--type" and "prototype"
  // select TYPE; anything else gives SPELL.
  return upperCase(arguments).find("TYPE") != std::string::npos ? "TYPE" : "SPELL";
}

namespace {

ReadAsChoice namedChoice(const std::string& source, const std::string& value) {
  const ReadAsValue named = readAsNamed(source, value);
  return {named.readAs, named.error};
}

}  // namespace

ReadAsChoice readAsChoice(const std::string& arguments, const char* environment) {
  const std::vector<std::string> words = blankSeparatedWords(arguments);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The first word naming read-as wins. "--READ-AS=" is 10 characters, so "--Read-As=utf8" gives
    // "utf8", keeping the value's own case.
    if (upperCase(word).starts_with("--READ-AS=")) return namedChoice("--read-as", word.substr(10));
    if (upperCase(word) != "--READ-AS") continue;
    // A bare "--read-as" takes the next word as its value, or "" when it is the last word.
    return namedChoice("--read-as", i + 1 < words.size() ? words[i + 1] : "");
  }
  // The environment is consulted only when no argument names read-as, and an empty value counts as
  // unset.
  if (environment && *environment) return namedChoice("WORDSETS_READ_AS", environment);
  return {};
}

NewFileEncodingChoice newFileEncodingChoice(const std::string& arguments, const char* environment) {
  for (const std::string& word : blankSeparatedWords(arguments))
    if (upperCase(word) == "--CP437") return {Encoding::Cp437, {}};
  if (!environment || !*environment) return {};
  const EncodingValue named = newFileEncodingNamed("WORDSETS_ENCODING", environment);
  return {named.encoding, named.error};
}

SettingsChoice settingsFrom(const std::string& arguments, const EnvironmentLookup& environment) {
  SettingsChoice choice;
  Settings& s = choice.settings;
  s.catalogMode = catalogModeFor(arguments);
  const ReadAsChoice readAs = readAsChoice(arguments, environment("WORDSETS_READ_AS"));
  const NewFileEncodingChoice plain = newFileEncodingChoice(arguments, environment("WORDSETS_ENCODING"));
  s.readAs = readAs.readAs;
  s.plainEncoding = plain.encoding;
  // Only one error is reported, and a read-as error hides any encoding error.
  choice.error = !readAs.error.empty() ? readAs.error : plain.error;
  return choice;
}

}  // namespace wordsets
