// The pages kept in tests/fixtures/announcer, written by hand from what the
// pages must show, that the page tests compare their output with.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string Golden(const char* szName) {
    std::ifstream file(std::string(LORVANE_TESTS_DIR) + "/fixtures/announcer/" + szName, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
