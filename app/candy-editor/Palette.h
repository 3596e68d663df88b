#pragma once
// What the page can paint, with the pictures the game draws it with: every cell, piece and
// overlay kind of the tables, and the two piece actions. A kind's picture is its skeleton's
// bones that show at rest, in drawing order, with their rest poses, as JSON for the page.
#include <string>

// Needs the tables loaded (lintLoadTables). The asset root of the file reader is used.
std::string paletteJson();
