#pragma once
#include <string>
#include <vector>

class CandyStringUtil {
public:
    static CandyStringUtil* shareStringUtil();
    static void destroyInstance();

    // Pieces of `text` between separators. A separator at the very start of what is left ends
    // the splitting: that remainder, separator included, is the last piece ("a,,b" gives "a"
    // and ",b"); an empty remainder adds nothing.
    std::vector<std::string> split(std::string text, const std::string& separator) const;
};
