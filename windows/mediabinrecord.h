// The entry records of the media bin tree as the project file and the undo log store them: one record per
// bin (a folder, kind 1, with its name and child count) and per media reference (kind 2, with the media's
// key). A bin's children are written after it: its sub-bins first, then its media references.
//
// Record (little-endian): int32 size (28), int32 name byte count ((characters + 1) * 2 for a named bin, else
// 0), int32 the node's id, int64 media key (0 for a bin), int32 kind, int32 child count, then a bin's name.
#pragma once
#include "windows/mediabin.h"

#include <windows.h>
#include <objidl.h>

#include <stdint.h>

#define MEDIABIN_RECORD_SIZE 28
#define MEDIABIN_KIND_FOLDER 1
#define MEDIABIN_KIND_MEDIA 2

// A bin's children: its sub-bins and then its media references.
int MediaBin_GetEntryCount(const HVMEDIABIN* bin);

HRESULT MediaBin_WriteFolder(const HVMEDIABIN* bin, IStream* stream);
HRESULT MediaBin_WriteItem(int32_t mediaKey, IStream* stream);
