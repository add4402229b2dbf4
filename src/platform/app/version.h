#pragma once
#include <string>

namespace nb {

/// "nightblade <version> (build <id>)", as --version prints it.
std::string VersionText();

}  // namespace nb
