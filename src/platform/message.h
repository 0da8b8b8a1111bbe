// Messages the user must see.  There is no desktop to pop a box on: each
// message becomes one line on standard error, prefixed with the program's
// name, the caption such a box would carry.
#pragma once

#include <string_view>

inline constexpr std::string_view kMessageCaption = "Lorvane Track & Field";

// Writes "Lorvane Track & Field: <text>" and a line feed to standard error.
// Line feeds inside the text are shown as blanks, so it stays one line.
void ReportMessage(std::string_view sText);

// A yes/no question, shown like a message.  With nobody to answer it, it
// counts as No; tests can set the answer with SetYesNoAnswerForTests.
bool AskYesNo(std::string_view sText);
void SetYesNoAnswerForTests(bool bYes);
