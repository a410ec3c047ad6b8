// What the object records embed of objects that other parts of the program own: video effect chains (the
// video plug-in host), audio effect graphs (the core library's graphs), track motion and event pan/crop,
// the prerendered-file list, and the records of kinds whose writers and readers live elsewhere (project audio
// properties, media references, markers, summaries, mixer plug-ins and node order, the older per-plug-in
// audio FX records). Their owners install the entries at start-up. An entry left null means the service is
// not there: such an object is absent from every record (counts 0, nothing written), and a record that holds
// one cannot be read past, so its reader fails with E_NOTIMPL.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <stdint.h>

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;
struct HVPRERENDERRECORD;
struct HVMEDIA;

struct HVRECORDSERVICES {
    // Kinds the dispatcher does not write or read itself (2, 5, 6, 7, 10, 69, 76, 77, 78, 80 and a bus's
    // envelope set, kind 65 with an owner of kind 5): the owner's writer and reader.
    HRESULT (*writeOther)(void* object, uint32_t kind, void* extra, IStream* stream, uint32_t deep);
    HRESULT(*readOther)
    (uint32_t kind, HVPROJECT* project, void* parent, uint32_t index, IStream* stream, uint32_t deep);
    // One plug-in record of a track's audio FX chain in the older form (kind 43), read and appended.
    HRESULT (*readTrackPlugIn)(IStream* stream, uint32_t deep, HVTRACK* track);

    // Video effect chains: number of plug-ins; each plug-in saved in order; a new empty chain; every
    // plug-in removed; one plug-in appended from its saved state and bound to the owner (its name goes to
    // name, room characters, for the error detail when it cannot be restored; the entry's bytes are consumed
    // either way).
    int (*chainCount)(void* chain);
    HRESULT (*chainWriteAll)(void* chain, IStream* stream, uint32_t deep);
    HRESULT (*chainCreate)(void** chain);
    void (*chainRemoveAll)(void* chain);
    // Destroys a chain made by chainCreate (its plug-ins removed first).
    void (*chainDestroy)(void* chain);
    HRESULT(*chainAddFromStream)
    (void* chain, IStream* stream, uint32_t deep, void* owner, int ownerKind, int64_t timeLimit,
     wchar_t* name, int room);

    // Audio effect graphs, reference counted through IUnknown: plug-in count, save, and create from what save
    // wrote (returned with one reference). Save and create default to the core library's graph functions.
    int (*graphPlugInCount)(IUnknown* graph);
    HRESULT (*graphSave)(IUnknown* graph, IStream* stream);
    HRESULT (*graphCreate)(IUnknown** graph, IStream* stream);

    // Track motion data of tracks and events (*motion created on read, freed by motionFree), the 2D motion
    // records of a video track (parent 0 its own, 1 the parent motion), and their conversions.
    HRESULT (*motionWrite)(void* motion, IStream* stream);
    HRESULT (*motionRead)(IStream* stream, void** motion, void* owner);
    void (*motionFree)(void** motion);
    HRESULT (*motion2DWrite)(HVTRACK* track, int parent, IStream* stream);
    HRESULT (*motion2DRead)(IStream* stream, HVTRACK* track, int parent, uint32_t deep);
    int (*motion2DInUse)(HVTRACK* track);
    HRESULT (*motion2DFromMotionData)(HVTRACK* track, void* motion);

    // Pan/crop data of a video event.
    HRESULT (*panCropWrite)(void* panCrop, IStream* stream, uint8_t mask);
    HRESULT (*panCropRead)(void** panCrop, IStream* stream, HVEVENT* owner);
    int (*panCropHasData)(void* panCrop);
    // Frees pan/crop data made by panCropRead or panCropFromMotion and clears the pointer.
    void (*panCropFree)(void** panCrop);
    HRESULT (*panCropFromMotion)(void** panCrop, void* motion);

    // The core library's compositors: true when one of the class id is installed.
    int (*hasCompositor)(const GUID* classId);

    // Pseudo media of kinds 1 (generated media) and 2 (image sequences) keep their own data in the media
    // record: the kind of a META path (0 for other paths), and the pseudo media's save and load.
    int (*pseudoKind)(const wchar_t* path);
    HRESULT (*pseudoWrite)(HVMEDIA* media, IStream* stream);
    HRESULT (*pseudoRead)(HVMEDIA* media, IStream* stream);
    // Stabilization data found in a media's metadata, handed to the built-in stabilize plug-in of its chain.
    HRESULT (*adoptStabilization)(HVMEDIA* media, const void* data, uint32_t size);

    // The loaded colour-management configuration: a display or view index by name (-1 when unknown), and the
    // name of an index (false when there is none).
    int (*ocioFindDisplay)(const char* name);
    int (*ocioFindView)(int display, const char* name);
    bool (*ocioDisplayName)(int display, char* name, int room);
    bool (*ocioViewName)(int display, int view, char* name, int room);

    // The prerendered-file list re-adopts a stored file when it still exists with the stored date.
    HRESULT (*adoptPrerender)(HVPROJECT* project, const HVPRERENDERRECORD* record);
};

// An audio effect graph saved and created through the installed entries, else by the core library's graph
// functions (HvGraph_SaveToStream, HvGraph_CreateFromStream).
HRESULT RecordGraph_Save(IUnknown* graph, IStream* stream);
HRESULT RecordGraph_Create(IUnknown** graph, IStream* stream);
// The number of plug-ins of a graph: 0 for none, and 0 while nothing that knows graphs is installed.
int RecordGraph_PlugInCount(IUnknown* graph);
// Puts a graph in a holder that keeps one reference (null empties it); the old graph is released.
void RecordGraph_Replace(void** holder, IUnknown* graph);

// Releases what the owners of these objects made, through those owners, and clears the pointer: an effect
// chain (its plug-ins removed, then destroyed), motion data, pan/crop data. Such an object exists only while
// its owner's services are installed.
void RecordObjects_ReleaseChain(void** chain);
void RecordObjects_ReleaseMotion(void** motion);
void RecordObjects_ReleasePanCrop(void** panCrop);

// Copies the table; null entries stay unavailable. A null table clears every entry.
void Project_SetRecordServices(const HVRECORDSERVICES* services);
const HVRECORDSERVICES& Project_RecordServices();
