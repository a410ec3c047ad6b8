// The project-level lists of the project file that hang below its top level: camera settings, video FX
// chains, envelopes, event groups, the summary, the marker lists, prerendered ranges and smart folders. Each
// writer starts its list, writes one typed chunk per member and completes the list; each reader walks the
// list's members (after the list type) and hands the chunks of its id to the typed chunk reader.
//
// Serializers of other owners join through ProjectFile_RegisterTypedChunk with these arguments:
//   camera        write (const tCAMERASETTINGS*)   read (tCAMERASETTINGS*)
//   video plug-in write (void* instance)           read (tHVLIST** chain, void* owner, int bindKind,
//                 int64_t placement, wchar_t* name, int room): creates the instance, appends it to the chain
//                 (creating the chain) and binds it to the owner when one is given; on failure names the
//                 plug-in in name
//   envelope set  write (tHVENVELOPESET*)          read (HVPROJECT*, tHVENVELOPESET*, void* automation)
//   envelope      write (tHVENVELOPE*)             read (HVPROJECT*, tHVENVELOPESET*)
//   event group   write (const void* group item)   read (HVPROJECT*): reads a group and adds it
//   prerendered   write (void* range)              read (HVPROJECT*): reads a range and adds it
//   smart folder  write (void* folder)             read (tHVLIST* folders): reads a folder and appends it
//   event         write (HVEVENT*)                 read (HVPROJECT*, HVTRACK*, HVEVENT** out, int* active
//   take) take          write (HVTAKE*)                  read (HVPROJECT*, HVEVENT*, int active)
#pragma once
#include "project/persist/file_stream.h"

#include "hvcore/hvcamera.h"
#include "hvcore/hvlist.h"
#include "hvcore/hvsummary.h"

#include <stdint.h>

struct HVPROJECT;
struct HVEVENT;
struct HVTAKE;
struct HVTRACK;
struct tHVENVELOPESET;

// Bind kinds of video FX chains and the placement of track and project chains.
enum : int {
    FXBIND_EVENT = 1,
    FXBIND_TRACK = 2,
    FXBIND_TRACK_OLD = 3,
    FXBIND_PROJECT = 4,
    FXBIND_TRACK_SECOND = 9,
    FXBIND_TRACK_THIRD = 11,
};
#define FXBIND_PLACEMENT_WHOLE 0x7FFFFFFFFFFFFFFFLL

// Writers; each returns the first failure.
HRESULT ProjectFile_WriteCameraList(HANDLE file, IHvFileStream* stream, const tCAMERASETTINGS* camera,
                                    const GUID& listType);
// chain: a list of instance pointers, or null (nothing written).
HRESULT ProjectFile_WriteFxList(HANDLE file, IHvFileStream* stream, const tHVLIST* chain,
                                const GUID& listType);
// Nothing for a null owner or one without an envelope list.
HRESULT ProjectFile_WriteEnvelopes(HANDLE file, IHvFileStream* stream, tHVENVELOPESET* owner,
                                   const GUID& listType);
HRESULT ProjectFile_WriteEventGroups(HANDLE file, IHvFileStream* stream, HVPROJECT* project);
// Nothing for a null or empty list.
HRESULT ProjectFile_WriteMarkerList(HANDLE file, IHvFileStream* stream, const tHVLIST* list,
                                    const GUID& listType);
HRESULT ProjectFile_WritePrerenderedRanges(HANDLE file, IHvFileStream* stream, const tHVLIST* list,
                                           const GUID& listType);
// Always written, also empty.
HRESULT ProjectFile_WriteSmartFolders(HANDLE file, IHvFileStream* stream, const tHVLIST* list,
                                      const GUID& listType);
// Nothing for a null or empty summary.
HRESULT ProjectFile_WriteSummary(HANDLE file, IHvFileStream* stream, const HvSummary* summary);
HRESULT ProjectFile_WriteEventChunk(HANDLE file, IHvFileStream* stream, HVEVENT* event);
HRESULT ProjectFile_WriteTakeChunk(HANDLE file, IHvFileStream* stream, HVTAKE* take);

// Readers over a list's members; dataSize counts the bytes after the list type.
HRESULT ProjectFile_ReadCameraList(HANDLE file, IHvFileStream* stream, tCAMERASETTINGS* camera,
                                   uint64_t dataSize);
HRESULT ProjectFile_ReadSummary(HANDLE file, IHvFileStream* stream, HvSummary* summary, uint64_t dataSize);
// Appends the markers in file order.
HRESULT ProjectFile_ReadMarkerList(HANDLE file, IHvFileStream* stream, tHVLIST* list, uint64_t dataSize);
// An empty range chunk (a range that had nothing to save) is skipped.
HRESULT ProjectFile_ReadPrerenderedRanges(HANDLE file, IHvFileStream* stream, HVPROJECT* project,
                                          uint64_t dataSize);
HRESULT ProjectFile_ReadEventGroups(HANDLE file, IHvFileStream* stream, HVPROJECT* project,
                                    uint64_t dataSize);
// A failing folder ends the list quietly (S_OK).
HRESULT ProjectFile_ReadSmartFolders(HANDLE file, IHvFileStream* stream, tHVLIST* list, uint64_t dataSize);
// Counted: exactly as many chunk headers as the list has entries.
HRESULT ProjectFile_ReadEnvelopes(HANDLE file, IHvFileStream* stream, tHVENVELOPESET* owner, void* automation,
                                  HVPROJECT* project, uint64_t dataSize);
// A plug-in that cannot be read is named in the error details (PERSIST_E_NOPLUGIN) and ends this chain
// (the rest is not read); the result is still S_OK.
HRESULT ProjectFile_ReadFxList(HANDLE file, IHvFileStream* stream, tHVLIST** chain, void* owner, int bindKind,
                               int64_t placement, uint64_t dataSize);
// Reads one event chunk (the file at its data, dataSize its size); outputs start null and -1.
HRESULT ProjectFile_ReadEventChunk(HANDLE file, IHvFileStream* stream, uint64_t dataSize, HVPROJECT* project,
                                   HVTRACK* track, HVEVENT** event, int* activeTake);
