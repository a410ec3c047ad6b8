// CD track markers lie on CD sector boundaries (75 sectors a second).
#pragma once
#include "hvcore/hvlist.h"

#define CD_SECTORS_PER_SECOND 75

// The nearest sector boundary of a time in 100 ns units.
int64_t CD_SnapToSector(int64_t time);
// Snaps the position (and a region's length) of every entry of a CD marker list to sector boundaries; with
// log each moved marker is written to the log. 0 when a marker moved, 1 when none did (or the list is null).
int CD_AlignTrackMarkersToSectors(tHVLIST* list, int snap, int log);
