#pragma once
// The reversible byte scrambler that keeps stored numbers from casual editing. Not encryption:
// it only has to make "LEVEL_STAR_3" = "3" less obvious in the settings file.
#include <string>

// The key saved profiles are scrambled with; changing it makes existing saves unreadable.
#ifndef CANDY_PROFILE_SCRAMBLE_KEY
#define CANDY_PROFILE_SCRAMBLE_KEY "qomel"
#endif

class CandyEncrytionUtil {
public:
    // Exclusive-ors text[from..to] in place with the key, restarting the key at `from`; a
    // character equal to its key character is left as it is, so applying it twice gives the
    // text back (for texts without zero bytes). Returns -1, changing nothing, when the range is
    // not inside the text or the key is empty; 0 otherwise.
    static int XORM(std::string& text, int from, int to, const char* key);
};
