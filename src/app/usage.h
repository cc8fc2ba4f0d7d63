// The text of wordsets --help.
#pragma once

#include <string>

namespace wordsets {

std::string usageText();

}  // namespace wordsets
