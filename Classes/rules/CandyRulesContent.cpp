#include "rules/CandyRulesContent.h"

int CandyRulesContent::pieceKindOf(const std::string&) const {
    return -1;
}
int CandyRulesContent::cellKindOf(const std::string&) const {
    return -1;
}
int CandyRulesContent::overlayKindOf(const std::string&) const {
    return -1;
}
const CandyRulesContent::Movement* CandyRulesContent::movement(const std::string&, const std::string&) const {
    return nullptr;
}
