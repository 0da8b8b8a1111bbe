// Messages the user must see.  There is no desktop to pop a box on: each
// message becomes one line on standard error, prefixed with the program's
// name, the caption such a box would carry.
#pragma once

#include <string_view>

inline constexpr std::string_view kMessageCaption = "Lorvane Track & Field";

// Writes "Lorvane Track & Field: <text>" and a line feed to standard error.
void ReportMessage(std::string_view sText);
