// The undo parts of the project that persistence serializes itself, each under its four-character tag: the
// marker lists and single markers, the mixer's audio properties and node records, the project's folder
// settings, summary and question flags, the media bin tree, the track order, and the edit context. The
// parts whose payloads are the project model's records (tracks, events, groups, settings, media) are in
// undo_model_tags.h and registered with these.
#pragma once
#include "project/persist/undo_parts.h"

// Tags of the parts registered here.
#define UNDOTAG_MARKERS UNDO_TAG('m', 'k', 'l', 's')
#define UNDOTAG_COMMANDMARKERS UNDO_TAG('c', 'm', 'l', 's')
#define UNDOTAG_KEYFRAMEMARKERS UNDO_TAG('k', 'm', 'l', 's')
#define UNDOTAG_CDMARKERS UNDO_TAG('d', 'm', 'l', 's')
#define UNDOTAG_MARKER UNDO_TAG('m', 'a', 'r', 'k')
#define UNDOTAG_COMMANDMARKER UNDO_TAG('c', 'm', 'r', 'k')
#define UNDOTAG_KEYFRAMEMARKER UNDO_TAG('k', 'm', 'r', 'k')
#define UNDOTAG_CDMARKER UNDO_TAG('d', 'm', 'r', 'k')
#define UNDOTAG_SUMMARY UNDO_TAG('p', 'r', 'j', 's')
#define UNDOTAG_FOLDERS UNDO_TAG('p', 'r', 'j', 'f')
#define UNDOTAG_ASKED UNDO_TAG('p', 'r', 'j', 'u')
#define UNDOTAG_EDITCONTEXT UNDO_TAG('e', 'd', 't', 'c')
// An effect chain context added or removed by the step: the part carries its header alone, and its change
// bit tells the shell to rebuild the chain contexts.
#define UNDOTAG_CHAINCONTEXT UNDO_TAG('m', 'x', 'f', 'c')
#define UNDOTAG_BINS UNDO_TAG('m', 'e', 'd', 'b')
#define UNDOTAG_BINSCOPY UNDO_TAG('m', 'e', 'd', 'c')
#define UNDOTAG_TRACKORDER UNDO_TAG('t', 'k', 'l', 'o')
#define UNDOTAG_AUDIO UNDO_TAG('p', 'r', 'm', ' ')
#define UNDOTAG_AUDIONONODES UNDO_TAG('p', 'r', 'm', 'l')
#define UNDOTAG_BUS UNDO_TAG('m', 'x', 'b', ' ')
#define UNDOTAG_BUSROUTING UNDO_TAG('m', 'x', 'b', 'l')
#define UNDOTAG_BUSLEVELS UNDO_TAG('m', 'x', 'b', 'g')
#define UNDOTAG_BUSSENDS UNDO_TAG('m', 'x', 'b', 's')
#define UNDOTAG_BUSRESET UNDO_TAG('m', 'x', 'r', 'g')

// Variants of a part header.
enum : int32_t { UNDOVARIANT_STATE = 0, UNDOVARIANT_RECREATE = 1, UNDOVARIANT_DELETE = 2 };

// Registers every tag above with the undo store; called once when the model starts.
HRESULT UndoTags_RegisterPersistTags();

// The mixer kinds of the object serializer (kinds 2 audio properties, 5 node record, 6 optional audio graph,
// 7 plug-in object state, 65 a view context's envelopes, 71 nothing); E_INVALIDARG for other kinds, kind 3
// E_UNEXPECTED on writing and E_NOTIMPL on reading. bytes reports what was written or read.
HRESULT UndoTags_WriteMixerObject(void* object, int kind, void* extra, IStream* stream, int flag,
                                  ULONG* bytes);
HRESULT UndoTags_ReadMixerObject(int kind, HVPROJECT* project, void* extra, IStream* stream, int flag,
                                 ULONG* bytes);

// An optional audio graph: int32 1 and the graph, or int32 0 alone.
HRESULT AudioGraph_WriteOptional(IStream* stream, IUnknown* graph);
HRESULT AudioGraph_ReadOptional(IStream* stream, IUnknown** graph);
