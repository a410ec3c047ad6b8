// Tracks and the project's track list: creating, inserting, numbering, deleting and freeing tracks.
#pragma once
#include "project/track.h"

#include <windows.h>

struct HVPROJECT;

// Builds a track and inserts it into list at index (-1 appends; a null list: the track is made but not
// inserted).
HRESULT Track_Create(HVTRACK** outTrack, HVPROJECT* project, int mediaType, tHVLIST* list, int index,
                     const wchar_t* name, const wchar_t* description, int inheritGroup);
HRESULT Track_CreateInProject(HVTRACK** outTrack, HVPROJECT* project, int mediaType, int index,
                              const wchar_t* name, const wchar_t* description, int inheritGroup);
// Track_Create, then the type part; tells the control surfaces about the new track.
HRESULT Project_CreateTrack(HVTRACK** outTrack, HVPROJECT* project, int mediaType, tHVLIST* list, int index,
                            const wchar_t* name, const wchar_t* description, int inheritGroup);
HRESULT Project_InsertTrack(HVTRACK** outTrack, HVPROJECT* project, int mediaType, int index,
                            const wchar_t* name, int inheritGroup);
// Sets up the type part of a track: kind tag, output bus, sends and the audio engine's per-track state.
HRESULT Track_InitTypePart(HVTRACK* track);
// The audio engine's per-track state (lock, event, thread-owned list); done once per audio track, also for
// tracks read from records.
HRESULT Track_InitAudioRuntime(HVTRACK* track);
// Moves the track from the track list to the deleted-track list; E_UNEXPECTED when it is not in the list.
HRESULT Project_DeleteTrack(HVPROJECT* project, HVTRACK* track, int listFlag);
// Frees the deleted tracks (after disarming them while the host mixer processes).
HRESULT Project_FreeDeletedTracks(HVPROJECT* project);
int Track_Free(HVPROJECT* project, HVTRACK* track);
int Track_DeleteAllEvents(HVPROJECT* project, HVTRACK* track);
// Deletes each track and event of a mixed list (told apart by their first int32: 32 a track, 37 an event).
int Project_DeleteObjects(HVPROJECT* project, tHVLIST* list);
int Project_ApplyFlagsToObjects(HVPROJECT* project, tHVLIST* list, uint32_t value, uint32_t mask);
// Releases the video readers of events whose media changed on disk; marks the track for the update pass.
void Track_CloseOfflineVideoReaders(HVTRACK* track);
// Sets masked bits of a track's state word; 1 when nothing changed.
int Track_SetStateFlags(HVTRACK* track, uint32_t value, uint32_t mask);
// Sets the track's name (at most 128 characters; null or blank: none) and its description.
HRESULT Project_SetTrackName(HVPROJECT* project, HVTRACK* track, const wchar_t* name);
HRESULT Project_SetTrackDescription(HVPROJECT* project, HVTRACK* track, const wchar_t* description);
// Marks a track for the update pass and raises the track-content bit.
void Track_MarkForUpdate(HVTRACK* track);
// Sets the program-wide track id counter (the next id drawn starts there).
void Track_SetNextIdForTesting(int32_t next);
