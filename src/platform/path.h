// Putting file paths together.
#pragma once

#include <string>
#include <string_view>

// The name inside the folder: "folder/name", with no second slash when the
// folder ends in one; an empty folder gives the name as it is.
std::string JoinPath(std::string_view sFolder, std::string_view sName);
