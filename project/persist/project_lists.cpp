#include "project/persist/project_lists.h"

#include "project/persist/marker.h"
#include "project/persist/persist_results.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/riff_list.h"
#include "project/persist/typed_chunk.h"
#include "project/project.h"

#include "audio/envelope.h"
#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvriff.h"

namespace {

using namespace projectfile;

// Each pointer item of a list as one chunk of the id; null items are skipped. Items of a kind that nothing in
// this build writes are left out with a line in the process log: the rest of the project still saves.
HRESULT WritePointerItems(HANDLE file, IHvFileStream* stream, const tHVLIST* list, const GUID& id) {
    if (!list || !list->cbItem || list->nItems == 0) return S_OK;
    if (!ProjectFile_HasTypedChunkWriter(id)) {
        wchar_t text[40] = {};
        StringFromGUID2(id, text, 40);
        HvLog_Write(L"project file: %d records of %s are not saved; nothing writes them", list->nItems, text);
        return S_OK;
    }
    for (int i = 0; i < list->nItems; ++i) {
        void* item = reinterpret_cast<void* const*>(list->pItems)[i];
        if (!item) continue;
        HRESULT hr = ProjectFile_WriteTypedChunk(file, stream, id, item);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

struct Reading {
    HANDLE file;
    IHvFileStream* stream;
    GUID id;
};

// A member handed to the typed reader with one pointer argument.
struct OneArg : Reading {
    void* arg;
};
HRESULT ReadOneArg(void* context, uint64_t dataSize, uint64_t* padded) {
    auto* r = static_cast<OneArg*>(context);
    *padded = dataSize;
    return ProjectFile_ReadTypedChunk(r->file, r->stream, padded, r->id, r->arg);
}

HRESULT ReadEachWithOneArg(HANDLE file, IHvFileStream* stream, const GUID& id, void* arg, uint64_t dataSize) {
    if (!stream) return E_INVALIDARG;
    OneArg r{{file, stream, id}, arg};
    return ProjectFile_ForEachMember(file, dataSize, id, ReadOneArg, &r);
}

HRESULT ReadRange(void* context, uint64_t dataSize, uint64_t* padded) {
    auto* r = static_cast<OneArg*>(context);
    if (dataSize == 0) {
        int64_t skipped = riff64_SkipChunk(r->file, 0);
        *padded = skipped < 0 ? 0 : static_cast<uint64_t>(skipped);
        return skipped < 0 ? static_cast<HRESULT>(skipped) : S_OK;
    }
    *padded = dataSize;
    return ProjectFile_ReadTypedChunk(r->file, r->stream, padded, r->id, r->arg);
}

struct SmartFolderReading : OneArg {
    bool stopped;
};
HRESULT ReadSmartFolder(void* context, uint64_t dataSize, uint64_t* padded) {
    auto* r = static_cast<SmartFolderReading*>(context);
    if (r->stopped) {
        int64_t skipped = riff64_SkipChunk(r->file, dataSize);
        *padded = skipped < 0 ? 0 : static_cast<uint64_t>(skipped);
        return skipped < 0 ? static_cast<HRESULT>(skipped) : S_OK;
    }
    *padded = dataSize;
    // A folder that cannot be read ends the list without failing the open.
    if (FAILED(ProjectFile_ReadTypedChunk(r->file, r->stream, padded, r->id, r->arg))) r->stopped = true;
    return S_OK;
}

struct FxReading : Reading {
    tHVLIST** chain;
    void* owner;
    int bindKind;
    int64_t placement;
    bool stopped;
};
HRESULT ReadFxInstance(void* context, uint64_t dataSize, uint64_t* padded) {
    auto* r = static_cast<FxReading*>(context);
    *padded = dataSize;
    if (r->stopped) {
        int64_t skipped = riff64_SkipChunk(r->file, dataSize);
        if (skipped < 0) return static_cast<HRESULT>(skipped);
        *padded = static_cast<uint64_t>(skipped);
        return S_OK;
    }
    wchar_t name[260] = {};
    HRESULT hr = ProjectFile_ReadTypedChunk(r->file, r->stream, padded, r->id, r->chain, r->owner,
                                            r->bindKind, r->placement, name, 260);
    if (FAILED(hr)) {
        HvErrorHandler_DetailsAddString(PERSIST_E_NOPLUGIN, L"%s", name);
        r->stopped = true;
    }
    return S_OK;
}

} // namespace

HRESULT ProjectFile_WriteCameraList(HANDLE file, IHvFileStream* stream, const tCAMERASETTINGS* camera,
                                    const GUID& listType) {
    if (!camera) return S_OK;
    return WriteList(file, listType,
                     [&] { return ProjectFile_WriteTypedChunk(file, stream, kCameraChunk, camera); });
}

HRESULT ProjectFile_WriteFxList(HANDLE file, IHvFileStream* stream, const tHVLIST* chain,
                                const GUID& listType) {
    if (!chain) return S_OK;
    return WriteList(file, listType,
                     [&] { return WritePointerItems(file, stream, chain, kVideoPluginChunk); });
}

HRESULT ProjectFile_WriteEnvelopes(HANDLE file, IHvFileStream* stream, tHVENVELOPESET* owner,
                                   const GUID& listType) {
    if (!owner || !owner->envelopes) return S_OK;
    return WriteList(file, listType, [&] {
        HRESULT hr = ProjectFile_WriteTypedChunk(file, stream, kEnvelopeSetChunk, owner);
        if (FAILED(hr)) return hr;
        return WritePointerItems(file, stream, owner->envelopes, kEnvelopeChunk);
    });
}

HRESULT ProjectFile_WriteEventGroups(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    tHVLIST* groups = project ? project->eventGroups : nullptr;
    if (!groups || !groups->cbItem || groups->nItems == 0) return S_OK;
    return WriteList(file, kEventGroupList, [&] {
        for (int i = 0; i < groups->nItems; ++i) {
            const void* group = groups->pItems + static_cast<size_t>(i) * groups->cbItem;
            HRESULT hr = ProjectFile_WriteTypedChunk(file, stream, kEventGroupChunk, group);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    });
}

HRESULT ProjectFile_WriteMarkerList(HANDLE file, IHvFileStream* stream, const tHVLIST* list,
                                    const GUID& listType) {
    if (!list || !list->cbItem || list->nItems == 0) return S_OK;
    return WriteList(file, listType, [&] { return WritePointerItems(file, stream, list, kMarkerChunk); });
}

HRESULT ProjectFile_WritePrerenderedRanges(HANDLE file, IHvFileStream* stream, const tHVLIST* list,
                                           const GUID& listType) {
    if (!list || !list->cbItem || list->nItems == 0) return S_OK;
    return WriteList(file, listType,
                     [&] { return WritePointerItems(file, stream, list, kPrerenderedChunk); });
}

HRESULT ProjectFile_WriteSmartFolders(HANDLE file, IHvFileStream* stream, const tHVLIST* list,
                                      const GUID& listType) {
    return WriteList(file, listType,
                     [&] { return WritePointerItems(file, stream, list, kSmartFolderChunk); });
}

HRESULT ProjectFile_WriteSummary(HANDLE file, IHvFileStream* stream, const HvSummary* summary) {
    if (!summary || HvSummary_GetCount(summary) == 0) return S_OK;
    return WriteList(file, kSummaryList,
                     [&] { return ProjectFile_WriteTypedChunk(file, stream, kSummaryChunk, summary); });
}

HRESULT ProjectFile_WriteEventChunk(HANDLE file, IHvFileStream* stream, HVEVENT* event) {
    return ProjectFile_WriteTypedChunk(file, stream, kEventChunk, event);
}

HRESULT ProjectFile_WriteTakeChunk(HANDLE file, IHvFileStream* stream, HVTAKE* take) {
    return ProjectFile_WriteTypedChunk(file, stream, kTakeChunk, take);
}

HRESULT ProjectFile_ReadCameraList(HANDLE file, IHvFileStream* stream, tCAMERASETTINGS* camera,
                                   uint64_t dataSize) {
    return ReadEachWithOneArg(file, stream, kCameraChunk, camera, dataSize);
}

HRESULT ProjectFile_ReadSummary(HANDLE file, IHvFileStream* stream, HvSummary* summary, uint64_t dataSize) {
    return ReadEachWithOneArg(file, stream, kSummaryChunk, summary, dataSize);
}

HRESULT ProjectFile_ReadMarkerList(HANDLE file, IHvFileStream* stream, tHVLIST* list, uint64_t dataSize) {
    if (!list) return E_INVALIDARG;
    return ReadEachWithOneArg(file, stream, kMarkerChunk, list, dataSize);
}

HRESULT ProjectFile_ReadPrerenderedRanges(HANDLE file, IHvFileStream* stream, HVPROJECT* project,
                                          uint64_t dataSize) {
    if (!stream) return E_INVALIDARG;
    OneArg r{{file, stream, kPrerenderedChunk}, project};
    return ProjectFile_ForEachMember(file, dataSize, kPrerenderedChunk, ReadRange, &r);
}

HRESULT ProjectFile_ReadEventGroups(HANDLE file, IHvFileStream* stream, HVPROJECT* project,
                                    uint64_t dataSize) {
    return ReadEachWithOneArg(file, stream, kEventGroupChunk, project, dataSize);
}

HRESULT ProjectFile_ReadSmartFolders(HANDLE file, IHvFileStream* stream, tHVLIST* list, uint64_t dataSize) {
    if (!stream) return E_INVALIDARG;
    SmartFolderReading r{{{file, stream, kSmartFolderChunk}, list}, false};
    return ProjectFile_ForEachMember(file, dataSize, kSmartFolderChunk, ReadSmartFolder, &r);
}

HRESULT ProjectFile_ReadEnvelopes(HANDLE file, IHvFileStream* stream, tHVENVELOPESET* owner, void* automation,
                                  HVPROJECT* project, uint64_t dataSize) {
    if (!stream || !owner) return E_INVALIDARG;
    int32_t count = 0;
    HRESULT hr = riff64_GetNumListEntries(file, dataSize, &count);
    if (FAILED(hr)) return hr;
    for (int32_t i = 0; i < count; ++i) {
        GUID id;
        uint64_t size;
        hr = riff64_ReadChunkHeader(file, &id, &size);
        if (FAILED(hr)) return hr;
        if (IsEqualGUID(id, kEnvelopeSetChunk)) {
            hr = ProjectFile_ReadTypedChunk(file, stream, &size, id, project, owner, automation);
        } else if (IsEqualGUID(id, kEnvelopeChunk)) {
            hr = ProjectFile_ReadTypedChunk(file, stream, &size, id, project, owner);
        } else {
            int64_t skipped = riff64_SkipChunk(file, size);
            hr = skipped < 0 ? static_cast<HRESULT>(skipped) : S_OK;
        }
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT ProjectFile_ReadFxList(HANDLE file, IHvFileStream* stream, tHVLIST** chain, void* owner, int bindKind,
                               int64_t placement, uint64_t dataSize) {
    if (!stream || !chain) return E_INVALIDARG;
    FxReading r{{file, stream, kVideoPluginChunk}, chain, owner, bindKind, placement, false};
    return ProjectFile_ForEachMember(file, dataSize, kVideoPluginChunk, ReadFxInstance, &r);
}

HRESULT ProjectFile_ReadEventChunk(HANDLE file, IHvFileStream* stream, uint64_t dataSize, HVPROJECT* project,
                                   HVTRACK* track, HVEVENT** event, int* activeTake) {
    if (!event || !activeTake) return E_INVALIDARG;
    *event = nullptr;
    *activeTake = -1;
    uint64_t size = dataSize;
    return ProjectFile_ReadTypedChunk(file, stream, &size, kEventChunk, project, track, event, activeTake);
}
