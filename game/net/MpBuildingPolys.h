// The map's building collision polygons, which every peer must share: the
// host sends its own after the map load, a client waits for them and puts
// them in place of its own.
#pragma once

#include "game/net/MpNetSession.h"

// Host: sends the held polygons (taken from the map the first time) to the
// requester, or to all without a request; with a request and nothing held
// yet, nothing. Client: waits for the host's polygons, asking again every
// 5 s, until they arrive, the host is lost, the wait times out
// ("Network"/"PolygonWaitSeconds", 60) or the program quits; then applies them.
void MpExchangeBuildingPolys(MpNetSession& session, const NetPacket* request);
// Takes the map's collision objects into the record, bringing each value to
// float precision on the map as well, so the host keeps what it sends.
void MpCapturePolys(MpPolyRecord& record);
// Puts the record's values into the map's collision objects in order. A
// record for more objects logs BADPOLYCOUNT and fills those the map has; one
// for fewer is another map: false, nothing applied.
bool MpApplyBuildingPolys(const MpPolyRecord& record);
