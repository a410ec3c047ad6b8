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

void RecordGraph_Replace(void** holder, IUnknown* graph) {
    if (!holder) return;
    auto* old = static_cast<IUnknown*>(*holder);
    if (graph) graph->AddRef();
    *holder = graph;
    if (old) old->Release();
}

void RecordObjects_ReleaseChain(void** chain) {
    if (!chain || !*chain) return;
    if (g_services.chainRemoveAll) g_services.chainRemoveAll(*chain);
    if (g_services.chainDestroy) g_services.chainDestroy(*chain);
    *chain = nullptr;
}

void RecordObjects_ReleaseMotion(void** motion) {
    if (!motion || !*motion) return;
    if (g_services.motionFree) g_services.motionFree(motion);
    *motion = nullptr;
}

void RecordObjects_ReleasePanCrop(void** panCrop) {
    if (!panCrop || !*panCrop) return;
    if (g_services.panCropFree) g_services.panCropFree(panCrop);
    *panCrop = nullptr;
}
