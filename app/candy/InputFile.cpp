#include "InputFile.h"

#include "engine/storage/ReadWholeFile.h"

bool readInputFile(const std::string& path, const std::string& what, std::string* text, std::string* err) {
    std::string data, why;
    if (!engine::readWholeFile(path, data, &why, kMaxInputFileBytes)) {
        // The engine's reader says what went wrong; the player reads it in the words of this kind of file.
        if (why == "not a regular file")
            why = "not a " + what + " file";
        else if (why.find("more than ") != std::string::npos)
            why = "more than " + std::to_string(kMaxInputFileBytes) + " bytes, larger than any " + what +
                  " can be";
        else
            why = "cannot read the " + what + " (" + why + ")";
        if (err) *err = path + ": " + why;
        return false;
    }
    *text = std::move(data);
    return true;
}

size_t byteOrderMarkLength(const std::string& text) {
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
}
