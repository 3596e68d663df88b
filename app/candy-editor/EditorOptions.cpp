/*
 * Turns the command line into an EditorOptions and holds the usage text. The parser walks argv
 * once and writes straight into the caller's struct, so an option not given keeps its default, a
 * repeated one keeps its last value, and after a failure the earlier options are already stored.
 */
#include "EditorOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool parseEditorOptions(int argc, const char* const* argv, EditorOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i onto the value so the loop does not read it as an option. Whatever follows is
        // taken: `--assets --port` stores "--port" as the folder.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--assets") {
            if (!value(out.assets)) return false;
        } else if (arg == "--levels") {
            if (!value(out.levels)) return false;
        } else if (arg == "--page") {
            if (!value(out.page)) return false;
        } else if (arg == "--sim") {
            if (!value(out.sim)) return false;
        } else if (arg == "--web") {
            if (!value(out.web)) return false;
        } else if (arg == "--port") {
            std::string text;
            if (!value(text)) return false;
            char* end = nullptr;
            errno = 0;
            const long p = std::strtol(text.c_str(), &end, 10);
            // strtol reports overflow only through errno, hence the reset above. `*end` catches
            // trailing text, as in "80x". An empty text needs its own test, because strtol returns
            // 0 for it and would pass it off as port 0.
            if (text.empty() || errno || *end || p < 0 || p > 65535) {
                error = "--port: \"" + text + "\" is not a port number (0 to 65535, 0: any free port)";
                return false;
            }
            out.port = static_cast<int>(p);
        } else {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
    }
    return true;
}

const char* editorUsage() {
    return "usage: candy-editor [--assets DIR] [--port P]\n"
           "  serves the level editor on http://127.0.0.1:P/ (default port 8737, 0: any free port)\n"
           "  --assets DIR  content folder: tables, pictures and the gameLevel/ it edits\n"
           "                (default: the build's asset tree, editing the repository's assets/gameLevel,\n"
           "                since a build copies that folder over the build's own)\n"
           "  --levels DIR  edit the level files in DIR instead of the content folder's gameLevel/\n"
           "  --sim FILE    the candy-sim program used by Simulate (default: next to candy-editor)\n"
           "  --web DIR     the browser build used by Play (default: the build's web folder)\n"
           "  --page DIR    the editor's page (default: the build's copy)\n";
}
