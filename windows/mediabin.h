// Media bins of a project: a tree of named folders that list media ids.
#pragma once
#include "hvcore/hvlist.h"

struct HVPROJECT;

struct HVMEDIABIN {
    HVMEDIABIN* parent;
    wchar_t name[128];
    uint32_t flags;
    tHVLIST children; // HVMEDIABIN*
    tHVLIST mediaIds; // int32
};

// Creates a bin under parent (null: a root bin) with a name; E_OUTOFMEMORY when it cannot be made.
HRESULT MediaBin_CreateChild(HVPROJECT* project, HVMEDIABIN** out, HVMEDIABIN* parent, const wchar_t* name,
                             uint32_t flags);
// Deletes a bin with all its sub-bins (and unlinks it from its parent).
HRESULT MediaBin_Delete(HVPROJECT* project, HVMEDIABIN* bin);
HRESULT MediaBin_AddMediaId(HVMEDIABIN* bin, int32_t mediaId);
// Removes a media id from a bin and all its sub-bins; returns the number of entries removed.
int MediaBin_RemoveMediaId(HVMEDIABIN* bin, int32_t mediaId);

// A saved search of the Project Media window.
class CSearchSmartFolder {
public:
    virtual ~CSearchSmartFolder() = default;
    // Destroys a folder made on the global heap.
    static void Destroy(CSearchSmartFolder* folder);
};
