// The media bins of the project file: the tree of folders and media references below the project's root bin,
// one entry list per node, and the reader of one entry record, which rebuilds the node under its parent.
// Also the disc-camera recapture information, which the project keeps as read while no disc-camera explorer
// is part of the program, so that saving writes it back unchanged.
#pragma once
#include "project/persist/file_stream.h"

#include "windows/mediabin.h"

#include <stdint.h>

struct HVPROJECT;

// How many levels below the project's root bin a bin may lie, for the project file's and the undo store's
// readers alike: far deeper than anyone files media, and shallow enough that a hostile file cannot exhaust
// the reader's stack. A deeper tree is refused with PERSIST_E_TOODEEP.
#define MEDIABIN_MAX_DEPTH 256

// Reads one entry record: a bin is created under parent (a sibling of the same name makes it "name (2)",
// "name (3)"... with a detail in the error log), a media reference is added to parent's media. outBin
// receives a created bin (null for a reference), outChildren a bin's child count. HV_E_READ for a short
// record, PERSIST_E_NONAME for a bin without a name under a parent; a root bin (no parent) may be unnamed, as
// the project's root is when no language module names it.
HRESULT MediaBin_ReadEntry(IStream* stream, HVPROJECT* project, HVMEDIABIN* parent, HVMEDIABIN** outBin,
                           int32_t* outChildren);

// Nothing for a null bin or one without entries.
HRESULT ProjectFile_WriteMediaBins(HANDLE file, IHvFileStream* stream, const HVMEDIABIN* bin,
                                   const GUID& listType);
// One folder (with its children) or, with bin null, one media reference.
HRESULT ProjectFile_WriteMediaBinEntry(HANDLE file, IHvFileStream* stream, const HVMEDIABIN* bin,
                                       int32_t mediaKey);
// The entries of a list under parent, which lies `level - 1` levels below the root bin (1: parent is the
// root). PERSIST_E_TOODEEP when an entry would lie deeper than MEDIABIN_MAX_DEPTH.
HRESULT ProjectFile_ReadMediaBins(HANDLE file, IHvFileStream* stream, HVPROJECT* project, HVMEDIABIN* parent,
                                  uint64_t dataSize, int level = 1);
HRESULT ProjectFile_ReadMediaBinEntry(HANDLE file, IHvFileStream* stream, HVPROJECT* project,
                                      HVMEDIABIN* parent, uint64_t dataSize, int level = 1);

// Writes the kept recapture bytes back as the recapture list (nothing without them); PERSIST_E_KEPTWRITE
// when fewer bytes are written.
HRESULT ProjectFile_WriteRecapture(HANDLE file, IHvFileStream* stream, HVPROJECT* project);
// Keeps the list's member bytes in the project (not for nested projects). E_OUTOFMEMORY, PERSIST_E_KEPTREAD.
HRESULT ProjectFile_ReadRecapture(HANDLE file, IHvFileStream* stream, HVPROJECT* project, uint64_t dataSize);
// Frees the kept bytes.
void Project_FreeRecapture(HVPROJECT* project);
