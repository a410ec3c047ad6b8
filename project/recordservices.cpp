#include "project/recordservices.h"

#include "hvcore/hvmixer.h"

namespace {

// Installed once at start-up, before any record moves.
HVRECORDSERVICES g_services{};

} // namespace

void Project_SetRecordServices(const HVRECORDSERVICES* services) {
    g_services = services ? *services : HVRECORDSERVICES{};
}

const HVRECORDSERVICES& Project_RecordServices() {
    return g_services;
}

HRESULT RecordGraph_Save(IUnknown* graph, IStream* stream) {
    if (!graph) return E_POINTER;
    return g_services.graphSave ? g_services.graphSave(graph, stream) : HvGraph_SaveToStream(graph, stream);
}

HRESULT RecordGraph_Create(IUnknown** graph, IStream* stream) {
    if (!graph) return E_POINTER;
    return g_services.graphCreate ? g_services.graphCreate(graph, stream)
                                  : HvGraph_CreateFromStream(graph, stream, 0, 0);
}

int RecordGraph_PlugInCount(IUnknown* graph) {
    return graph && g_services.graphPlugInCount ? g_services.graphPlugInCount(graph) : 0;
}
