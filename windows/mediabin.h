// Media bins of a project: a tree of named folders that list media ids.
#pragma once
#include "hvcore/hvlist.h"

#include <objidl.h>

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

class CSearchDescription;

// A saved search of the Project Media window: a name and the search description it holds a reference on.
class CSearchSmartFolder {
public:
    virtual ~CSearchSmartFolder();
    // A folder on the global heap that takes a reference on the description (null: none) and the name;
    // null when out of memory.
    static CSearchSmartFolder* Create(CSearchDescription* description, const wchar_t* name);
    // Destroys a folder made on the global heap.
    static void Destroy(CSearchSmartFolder* folder);
    // Copies a text into the name (259 characters, cut).
    void SetName(const wchar_t* name);
    const wchar_t* Name() const { return name_; }
    CSearchDescription* Description() const { return description_; }

private:
    explicit CSearchSmartFolder(CSearchDescription* description);
    wchar_t name_[260] = {};
    CSearchDescription* description_;
};

// Inserts count copies of a folder pointer into the project's list of smart folders at a position (the count
// appends); E_INVALIDARG beyond the count.
HRESULT SmartFolderList_Insert(tHVLIST* list, CSearchSmartFolder* folder, int position, int count);

// The smart folder record of the project file: int32 version 1, the name as a length-prefixed text, the
// search description. Reading: E_FAIL for a short or other version; on success a new folder.
HRESULT SmartFolder_Write(const CSearchSmartFolder* folder, IStream* stream);
HRESULT SmartFolder_Read(IStream* stream, CSearchSmartFolder** out);
