// Dictionaries as a user picks one: their names in words ("English (UK)
// en_GB"), the user's own language from the locale, and the order a menu of
// them takes.
#pragma once

#include <string>
#include <vector>

namespace wordsets {

// The language of a dictionary's name in English words, with its country
// when the name gives one that is known: "English (UK)" for en_GB, "German
// (Switzerland)" for de_CH_frami, "French" for fr; "" for a language not
// known here.
std::string languageTitle(const std::string& dictionary);

// A menu item for the dictionary: its title, a blank and its name ("English
// (UK) en_GB"), or the name alone.
std::string dictionaryItem(const std::string& dictionary);

// The user's language as a dictionary's name ("en_GB" for "en_GB.UTF-8"),
// from the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty;
// "" for C, POSIX or a value of another shape.
std::string localeLanguage(const char* lcAll, const char* lcMessages, const char* lang);

// The dictionaries in the order a menu offers them: the user's language
// first, then the others of its language, then the rest by name.
std::vector<std::string> inMenuOrder(std::vector<std::string> dictionaries, const std::string& userLanguage);

}  // namespace wordsets
