#pragma once
// Command-line options of candy-editor, the level editor's local server.
#include <string>

struct EditorOptions {
    std::string assets;  // content folder (default: the build's asset tree)
    std::string levels;  // level folder it edits (default: see main)
    int port = 8737;     // 0: any free port
    std::string page;    // folder with the editor's page (default: the build's copy)
    std::string sim;     // the candy-sim program (default: next to candy-editor)
    std::string game;    // the candy program a play-test's command names (default: next to candy-editor)
    std::string web;     // the browser build's folder for Play (default: the build's web folder)
    bool help = false;
};

// Parses argv; on a bad option or value fills `error` (one line) and returns false.
bool parseEditorOptions(int argc, const char* const* argv, EditorOptions& out, std::string& error);
const char* editorUsage();
