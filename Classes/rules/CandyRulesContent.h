#pragma once
// What a model of one level needs of the content, read once: the piece, cell, overlay and action
// kinds with their flags parsed into bools and enums, the level's board codes, spawn weights,
// action chances and objective, the profile values the rules read (losses on this level, whether
// the game is completed), and the lengths and frame events of the animations the rules wait on.
// It is a const value built by whoever loaded the tables (the game, a program, a test) and handed
// to the model: nothing here reaches a table, the profile or a file by itself.
#include <map>
#include <string>
#include <vector>

#include "data/CandyLevelData.h"

struct OBJ;
struct Grid;
struct Subjoin;
struct ObjAction;

struct CandyRulesContent {
    // How a piece kind falls ("canFall").
    enum class Fall : unsigned char { Fixed, FallsAndSlides, Straight };
    // How a cell kind stands ("isBarrier").
    enum class Ground : unsigned char { Playable, Barrier, Open };

    struct PieceKind {
        std::string key, colour, animName, armatureName, removeSound, turnsInto, compoundTurnsInto;
        int colourId = -1;  // equal numbers: equal colour texts
        bool canMatch = false, canMove = false, canBecomeSpecial = false, canBonus = false,
             canBeBlasted = false, canCarryAction = false, neighbourHit = false, hitsNeighbours = false,
             hitsNeighboursWhenKilled = false, hitsCell = false;
        Fall fall = Fall::Fixed;
        std::string compoundMode;
        int turnsIntoKind = -1, compoundTurnsIntoKind = -1;  // -1: "N"
    };
    struct CellKind {
        std::string key, animName, hitBy, turnsInto, removeSound, armatureName;
        Ground ground = Ground::Open;
        bool canFall = false, canBeHit = false, hasArmature = false;
        bool fallBlocked = false;  // "canFall" is "N" (other texts than "Y" and "N" let pieces through)
        bool hitByAll = false;
        int turnsIntoKind = -1;
    };
    struct OverlayKind {
        std::string key, animName, turnsInto, removeSound, armatureName;
        bool pieceCanMove = false, pieceCanFall = false, sideFill = false, canBeHit = false,
             hitsPiece = false, hasArmature = false;
        bool pieceFallBlocked = false;  // "pieceCanFall" is "N" (other texts neither hold nor pass)
        int turnsIntoKind = -1;
    };
    // One armature movement: its length in frames, whether it loops, its frame events in frame
    // order.
    struct Movement {
        int frames = 0;
        bool loop = false;
        struct Event {
            int frame = 0;
            std::string name;
            bool removeEnd = false;  // the "RemoveEnd" event a removal waits on (asked every frame)
        };
        std::vector<Event> events;
    };
    // Reads an armature description file by path; "" when it cannot be read.
    using ReadFile = std::string (*)(const std::string& path, void* context);

    // The sound table (key -> file) and the files the sound throttle has played already: a sound
    // played before draws from the generator when it plays again.
    struct Sounds {
        std::map<std::string, std::string> files;
        std::vector<std::string> played;
    };

    // The tables' rows (a lookup by key takes the first row of the key, and the last row for an
    // unknown key, as the tables answer), the loaded level, the profile values, the
    // configuration's fall speed ("speed"), the sounds and a reader for the armature files the
    // tables name.
    static CandyRulesContent build(const std::vector<OBJ>& pieceRows, const std::vector<Grid>& cellRows,
                                   const std::vector<Subjoin>& overlayRows,
                                   const std::vector<ObjAction>& actionRows, const CandyLevelData& level,
                                   int levelNumber, int losses, bool gameCompleted, int speed,
                                   const Sounds& sounds, ReadFile read, void* readContext);
    // Reads one armature description file's movements into `movements`.
    void readArmatures(const std::string& text);

    std::vector<PieceKind> pieceKinds;
    std::vector<CellKind> cellKinds;
    std::vector<OverlayKind> overlayKinds;
    int pieceKindOf(const std::string& key) const;    // -1: none
    int cellKindOf(const std::string& key) const;     // -1: none
    int overlayKindOf(const std::string& key) const;  // -1: none

    // Armature name -> movement name -> movement.
    std::map<std::string, std::map<std::string, Movement>> movements;
    const Movement* movement(const std::string& armature, const std::string& name) const;

    bool hasArmature(const std::string& armature) const { return movements.count(armature) != 0; }

    // Sound key -> sound id (equal files: equal ids); -1 for a key without a file.
    std::map<std::string, int> soundIds;
    int soundId(const std::string& key) const;
    std::vector<bool> playedAtStart;  // by sound id
    // The keys with a file, in key order, and each one's sound id: a sound event names its key.
    std::vector<std::string> soundKeys;
    std::vector<int> soundIdOfKey;
    std::map<std::string, int> soundKeyIds;  // key -> index into soundKeys

    // Where the objective icons (by entry) and the moves or time counter stand on the design
    // screen: the collection flights and the time bubbles are timed by them.
    struct Point {
        float x = 0, y = 0;
    };
    std::vector<Point> pieceGoals, cellGoals;
    Point turnPoint;
    Point bonusOrigin;  // where the end bonus's meteors leave from

    // Seconds per design-screen height of a fall: 4 / speed.
    float speedFactor = 2.0f;

    // The level.
    CandyLevelData level;
    int levelNumber = 0;
    int rows = 0, cols = 0;  // 0 x 0 when the level does not fit a board
    int losses = 0;
    bool gameCompleted = false;
};
