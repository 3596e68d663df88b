/*
 * Scrambles part of a text in place by exclusive-or with a repeating key.
 */
#include "profile/CandyEncrytionUtil.h"

#include <cstring>

int CandyEncrytionUtil::XORM(std::string& text, int from, int to, const char* key) {
    // For an empty text `to` arrives as -1, turns into a huge unsigned number and is refused.
    if (from < 0 || static_cast<size_t>(static_cast<unsigned>(to)) >= text.size() || from > to || !key ||
        !*key)
        return -1;
    const size_t n = std::strlen(key);
    size_t i = 0;
    for (int p = from; p <= to; ++p, ++i) {
        if (i >= n) i = 0;
        char c = static_cast<char>(text[p] ^ key[i]);
        text[p] = c == 0 ? key[i] : c;
    }
    return 0;
}
