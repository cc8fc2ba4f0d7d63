/*
 * Gives dictionary names such as en_GB or de_CH_frami their English titles and orders them for a
 * menu. split cuts a name at its first underscore or hyphen into a language part and the rest.
 * languageTitle looks the language part up in kLanguages and the first piece of the rest up in
 * kCountries, both through lookUp, and dictionaryItem puts that title before the name.
 * localeLanguage picks the user's language from the locale variables, and inMenuOrder ranks names
 * against it using the same split. Every lookup is exact and case-sensitive, so codes must match
 * the tables' case.
 */
#include "spell/language_names.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "spell/dictionary.h"

namespace wordsets {

namespace {

// The languages of Debian's dictionary packages (ISO 639 codes).
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {{"af", "Afrikaans"},
                                                                        {"an", "Aragonese"},
                                                                        {"ar", "Arabic"},
                                                                        {"be", "Belarusian"},
                                                                        {"bg", "Bulgarian"},
                                                                        {"bn", "Bengali"},
                                                                        {"bo", "Tibetan"},
                                                                        {"br", "Breton"},
                                                                        {"bs", "Bosnian"},
                                                                        {"ca", "Catalan"},
                                                                        {"cs", "Czech"},
                                                                        {"cy", "Welsh"},
                                                                        {"da", "Danish"},
                                                                        {"de", "German"},
                                                                        {"dz", "Dzongkha"},
                                                                        {"el", "Greek"},
                                                                        {"en", "English"},
                                                                        {"eo", "Esperanto"},
                                                                        {"es", "Spanish"},
                                                                        {"et", "Estonian"},
                                                                        {"eu", "Basque"},
                                                                        {"fa", "Persian"},
                                                                        {"fi", "Finnish"},
                                                                        {"fo", "Faroese"},
                                                                        {"fr", "French"},
                                                                        {"fy", "Frisian"},
                                                                        {"ga", "Irish"},
                                                                        {"gd", "Scottish Gaelic"},
                                                                        {"gl", "Galician"},
                                                                        {"gu", "Gujarati"},
                                                                        {"gug", "Guarani"},
                                                                        {"he", "Hebrew"},
                                                                        {"hi", "Hindi"},
                                                                        {"hr", "Croatian"},
                                                                        {"hu", "Hungarian"},
                                                                        {"hy", "Armenian"},
                                                                        {"id", "Indonesian"},
                                                                        {"is", "Icelandic"},
                                                                        {"it", "Italian"},
                                                                        {"ka", "Georgian"},
                                                                        {"kk", "Kazakh"},
                                                                        {"kmr", "Kurdish"},
                                                                        {"ko", "Korean"},
                                                                        {"la", "Latin"},
                                                                        {"lo", "Lao"},
                                                                        {"lt", "Lithuanian"},
                                                                        {"lv", "Latvian"},
                                                                        {"mk", "Macedonian"},
                                                                        {"ml", "Malayalam"},
                                                                        {"mn", "Mongolian"},
                                                                        {"nb", "Norwegian Bokmål"},
                                                                        {"ne", "Nepali"},
                                                                        {"nl", "Dutch"},
                                                                        {"nn", "Norwegian Nynorsk"},
                                                                        {"no", "Norwegian"},
                                                                        {"oc", "Occitan"},
                                                                        {"pl", "Polish"},
                                                                        {"pt", "Portuguese"},
                                                                        {"ro", "Romanian"},
                                                                        {"ru", "Russian"},
                                                                        {"si", "Sinhala"},
                                                                        {"sk", "Slovak"},
                                                                        {"sl", "Slovenian"},
                                                                        {"sq", "Albanian"},
                                                                        {"sr", "Serbian"},
                                                                        {"sv", "Swedish"},
                                                                        {"sw", "Swahili"},
                                                                        {"ta", "Tamil"},
                                                                        {"te", "Telugu"},
                                                                        {"th", "Thai"},
                                                                        {"tl", "Tagalog"},
                                                                        {"tr", "Turkish"},
                                                                        {"uk", "Ukrainian"},
                                                                        {"uz", "Uzbek"},
                                                                        {"vi", "Vietnamese"},
                                                                        {"zu", "Zulu"}};

// Countries as dictionaries name them (ISO 3166 codes); the two that
// English speakers shorten, shortened.
constexpr std::pair<std::string_view, std::string_view> kCountries[] = {{"AR", "Argentina"},
                                                                        {"AT", "Austria"},
                                                                        {"AU", "Australia"},
                                                                        {"BE", "Belgium"},
                                                                        {"BO", "Bolivia"},
                                                                        {"BR", "Brazil"},
                                                                        {"BY", "Belarus"},
                                                                        {"CA", "Canada"},
                                                                        {"CH", "Switzerland"},
                                                                        {"CL", "Chile"},
                                                                        {"CO", "Colombia"},
                                                                        {"CR", "Costa Rica"},
                                                                        {"CU", "Cuba"},
                                                                        {"CZ", "Czechia"},
                                                                        {"DE", "Germany"},
                                                                        {"DK", "Denmark"},
                                                                        {"DO", "Dominican Republic"},
                                                                        {"EC", "Ecuador"},
                                                                        {"ES", "Spain"},
                                                                        {"FI", "Finland"},
                                                                        {"FR", "France"},
                                                                        {"GB", "UK"},
                                                                        {"GR", "Greece"},
                                                                        {"GT", "Guatemala"},
                                                                        {"HN", "Honduras"},
                                                                        {"HR", "Croatia"},
                                                                        {"HU", "Hungary"},
                                                                        {"IE", "Ireland"},
                                                                        {"IN", "India"},
                                                                        {"IT", "Italy"},
                                                                        {"LI", "Liechtenstein"},
                                                                        {"LU", "Luxembourg"},
                                                                        {"MC", "Monaco"},
                                                                        {"MX", "Mexico"},
                                                                        {"NI", "Nicaragua"},
                                                                        {"NL", "Netherlands"},
                                                                        {"NO", "Norway"},
                                                                        {"NZ", "New Zealand"},
                                                                        {"PA", "Panama"},
                                                                        {"PE", "Peru"},
                                                                        {"PL", "Poland"},
                                                                        {"PR", "Puerto Rico"},
                                                                        {"PT", "Portugal"},
                                                                        {"PY", "Paraguay"},
                                                                        {"RO", "Romania"},
                                                                        {"RU", "Russia"},
                                                                        {"SE", "Sweden"},
                                                                        {"SV", "El Salvador"},
                                                                        {"TR", "Turkey"},
                                                                        {"UA", "Ukraine"},
                                                                        {"US", "US"},
                                                                        {"UY", "Uruguay"},
                                                                        {"VE", "Venezuela"},
                                                                        {"ZA", "South Africa"}};

// A linear scan that returns the name of the first entry whose code equals key exactly. A miss
// gives an empty view, which callers read as not known, since no entry has an empty name. Case
// counts: "GB" is found in kCountries, "gb" is not.
template <typename Table>
std::string_view lookUp(const Table& table, std::string_view key) {
  for (const auto& [code, name] : table)
    if (code == key) return name;
  // The result is an empty view rather than a null one, so callers test it with empty().
  return {};
}

// The language part of a dictionary's name ("en" of "en_GB"), and the part after it.
std::pair<std::string_view, std::string_view> split(std::string_view name) {
  // Either separator counts, and only the first one splits: "de_CH_frami" gives "de" and
  // "CH_frami", and "en-US" gives "en" and "US".
  const size_t end = name.find_first_of("_-");
  // Without a separator the whole name is the language part and the rest is empty, so "fr" gives
  // "fr" and "".
  if (end == std::string_view::npos) return {name, {}};
  // A trailing separator leaves an empty rest: "en_" gives "en" and "".
  return {name.substr(0, end), name.substr(end + 1)};
}

}  // namespace

// Trace for "de_CH_frami": split gives "de" and "CH_frami", and kLanguages gives "German". The
// piece of the rest before its next separator is "CH", kCountries gives "Switzerland", and the
// result is "German (Switzerland)".
std::string languageTitle(const std::string& dictionary) {
  // Both views point into dictionary, which the caller keeps alive for the whole call.
  const auto [language, rest] = split(dictionary);
  const std::string_view name = lookUp(kLanguages, language);
  // An unknown language gives "" whatever follows it, so "xx_GB" has no title even though GB is
  // known.
  if (name.empty()) return {};
  // find_first_of returns npos when the rest has no further separator, and substr then keeps the
  // whole rest. An empty rest looks up "", which matches no code, so "fr" gets no country. An
  // unknown or lower-case country does the same, so "en_gb" is plain "English".
  const std::string_view country = lookUp(kCountries, rest.substr(0, rest.find_first_of("_-")));
  // The country goes in parentheses after a blank only when it was found: "English (UK)" for
  // en_GB, but just "English" for en_NZX.
  return std::string(name) + (country.empty() ? "" : " (" + std::string(country) + ")");
}

std::string dictionaryItem(const std::string& dictionary) {
  const std::string title = languageTitle(dictionary);
  // A name with no title comes back unchanged, so an unknown "xx_YY" is listed as "xx_YY", while
  // "fr" becomes "French fr".
  return title.empty() ? dictionary : title + " " + dictionary;
}

std::string localeLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
  const char* value = nullptr;
  // Takes the first argument that is non-null and non-empty and ignores the others. Once a value
  // is chosen, later ones are never consulted, even if the chosen one is then rejected. So with
  // LC_ALL set to a value isLanguageName refuses, LANG is not looked at and the result is "".
  for (const char* v : {lcAll, lcMessages, lang})
    if (!value && v && *v) value = v;
  // All three are null or empty, so there is no language.
  if (!value) return {};
  std::string name = value;
  // Drops the codeset and modifier: "de_DE.UTF-8@euro" and "de_DE@euro" both become "de_DE". With
  // neither mark, find_first_of gives npos and the whole value stays.
  name = name.substr(0, name.find_first_of(".@"));
  // Only a value isLanguageName accepts is returned; anything else yields "", never a partial
  // name.
  return isLanguageName(name) ? name : std::string();
}

// dictionaries is taken by value, sorted in place and returned, so the caller's vector is left as
// it was.
std::vector<std::string> inMenuOrder(std::vector<std::string> dictionaries, const std::string& userLanguage) {
  // The language part of the user's name, as a view into userLanguage: "en_GB" gives "en".
  const std::string_view language = split(userLanguage).first;
  // Rank 0 for the user's exact name, 1 for another name with the same language part, and 2 for
  // the rest. Example with user "en_GB": en_GB ranks 0, en_US and en rank 1, and de_DE and fr rank
  // 2.
  const auto rank = [&](const std::string& d) {
    // The empty check keeps an empty userLanguage from ranking an empty dictionary name first.
    if (!userLanguage.empty() && d == userLanguage) return 0;
    // The check on language keeps names with nothing before their separator, such as "_GB", from
    // grouping together when the user's name has that shape too. An empty userLanguage therefore
    // ranks every name 2, and the menu is in plain name order.
    return !language.empty() && split(d).first == language ? 1 : 2;
  };
  // Lower rank comes first, then ascending std::string order within a rank. That order compares
  // bytes, so "de_DE" precedes "fr" and upper case precedes lower. Continuing the example gives
  // en_GB, en, en_US, de_DE, fr. The comparison looks only at full names, so only equal names tie
  // and keep their input order.
  std::stable_sort(dictionaries.begin(), dictionaries.end(), [&](const std::string& a, const std::string& b) {
    // rank is recomputed, splitting both names again, on every comparison rather than cached.
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
  });
  return dictionaries;
}

}  // namespace wordsets
