// The track list of the project file: one list per track with its header chunk, its events (one list per
// event with its record, takes, envelopes, audio or video part and video FX chain), its envelopes, its audio
// or video part and its video FX chains. Lists of parts whose records are not part of the program yet (audio
// effect graphs, motion, masks) are skipped when read.
#pragma once
#include "project/persist/file_stream.h"

#include <stdint.h>

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;
struct HvTask;

// Nothing when the project has no tracks.
HRESULT ProjectFile_WriteTrackList(HANDLE file, IHvFileStream* stream, HVPROJECT* project, HvTask* task);
HRESULT ProjectFile_WriteTrack(HANDLE file, IHvFileStream* stream, HVTRACK* track, int unused, HvTask* task);
HRESULT ProjectFile_WriteEventList(HANDLE file, IHvFileStream* stream, HVTRACK* track, HvTask* task);
HRESULT ProjectFile_WriteEvent(HANDLE file, IHvFileStream* stream, HVEVENT* event);

// A track that the project cannot take (0x8004E014, the track limit) is skipped and trackDropped set.
HRESULT ProjectFile_ReadTrackList(HANDLE file, IHvFileStream* stream, HVPROJECT* project, uint64_t dataSize,
                                  int* trackDropped, HvTask* task);
// Reads the next track list within *remaining and lowers it by what was consumed.
HRESULT ProjectFile_ReadTrack(HANDLE file, IHvFileStream* stream, HVPROJECT* project, uint64_t* remaining,
                              HvTask* task);
HRESULT ProjectFile_ReadEventList(HANDLE file, IHvFileStream* stream, HVPROJECT* project, HVTRACK* track,
                                  uint64_t dataSize, HvTask* task);
HRESULT ProjectFile_ReadEvent(HANDLE file, IHvFileStream* stream, HVPROJECT* project, HVTRACK* track,
                              uint64_t* remaining, HvTask* task);
