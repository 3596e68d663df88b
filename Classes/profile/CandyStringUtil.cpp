/*
 * Offers one shared helper, created on first use, that cuts a text into pieces.
 */
#include "profile/CandyStringUtil.h"

namespace {
CandyStringUtil* g_stringUtil = nullptr;
}

CandyStringUtil* CandyStringUtil::shareStringUtil() {
    if (!g_stringUtil) g_stringUtil = new CandyStringUtil();
    return g_stringUtil;
}

void CandyStringUtil::destroyInstance() {
    delete g_stringUtil;
    // Reset so that the next shareStringUtil builds a new helper.
    g_stringUtil = nullptr;
}

std::vector<std::string> CandyStringUtil::split(std::string text, const std::string& separator) const {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        if (!text.empty()) pieces.push_back(text);
        return pieces;
    }
    size_t pos = text.find(separator);
    // "a,b" adds "a" here and leaves "b", which is added after the loop.
    while (pos != std::string::npos && pos > 0) {
        pieces.push_back(text.substr(0, pos));
        text = text.substr(pos + 1);
        pos = text.find(separator);
    }
    if (!text.empty()) pieces.push_back(text);
    return pieces;
}
