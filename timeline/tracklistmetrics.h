// Sizes of the track list's rows that other parts of the program (the preferences) agree with.
#pragma once
#include <stdint.h>

// The height of a track group's header for a desired height: the largest of the desired height, the
// user-interface font's height plus 8 and the header layout's smallest height plus 6; at least 23.
uint32_t TrackList_GetGroupHeaderHeight(uint32_t desired);
