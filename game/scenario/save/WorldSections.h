// The world sections of a saved battle: the map locations with their run
// state and the received messages with the texts they show, the forts with
// their garrisons, and the daylight state of the battlefield. Loading fails
// the archive on data that would size or index anything out of bounds.
#pragma once

#include "game/scenario/save/SaveArchive.h"

#include <string>
#include <vector>

struct BattleMap;
struct MapLocation;
class MapLocationSet;
class MessageTextTable;

// Difficulty, the locations and the received messages; loading replaces the
// set's locations and messages.
void SerializeMapLocations(SaveArchive& archive, MapLocationSet& set, MessageTextTable& texts);
void SerializeMapLocation(SaveArchive& archive, MapLocation& location);
// Each entry with the message text its key names; loading enters the texts
// as generated texts under their keys.
void SerializeLocationMessages(SaveArchive& archive, std::vector<std::string>& entries,
                               MessageTextTable& texts);

// The grid width, its reserved rows and the fort entries of the map's
// brushes; garrison ids naming no roster unit read as none.
void SerializeForts(SaveArchive& archive, BattleMap& map);

// The light cycle: transition mode, fog, the running transition and the
// map's dusk and dawn settings.
void SerializeDaylight(SaveArchive& archive, BattleMap& map);
