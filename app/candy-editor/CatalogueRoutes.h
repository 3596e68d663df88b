#pragma once
// The catalogue's part of the editor's JSON API: the level browser's listing, its changes and
// their undo.
#include <functional>
#include <string>

class Catalogue;
class LevelStore;
namespace httplib {
class Server;
}

// `check(text, number, &clean)`: candy-lint's problems of one level file as a JSON array.
// `report`: the difficulty report (candy-sim's JSON) whose figures the listing shows.
void addCatalogueRoutes(httplib::Server& server, Catalogue& catalogue, LevelStore& store,
                        std::function<std::string(const std::string&, int, bool*)> check, std::string report);
