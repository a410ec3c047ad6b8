#include "qvfxengine/videopluginregistry.h"

#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/videoplugininstanceqvfx.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvprintf.h"

#include <cwchar>
#include <new>

const GUID CLSID_QvfxInstanceFormat = {0xA2FC1A41, 0x01F6, 0x460E, {0xAE, 0x5A, 0x2B, 0xE4, 0xAF, 0x57, 0xB9, 0x2E}};

namespace {

CVideoPluginRegistry* g_videoPluginRegistry = nullptr;

const wchar_t* QvfxIdentifierOf(const CVideoPluginDescriptor* d) {
    const CQvfxPlugIn* record = d ? d->PlugIn() : nullptr;
    return record ? record->GetIdentifier() : nullptr;
}

void PushToBucket(CVideoPluginRegistry* r, CVideoPluginDescriptor* d) {
    CVideoPluginDescriptor*& head = r->buckets[d->hash % uint32_t(r->bucketCount)];
    d->next = head;
    head = d;
}

void Rehash(CVideoPluginRegistry* r, int count) {
    HvMem_Free(r->buckets);
    r->buckets = static_cast<CVideoPluginDescriptor**>(HvMem_AllocZ(sizeof(void*) * size_t(count)));
    r->bucketCount = r->buckets ? count : 0;
    for (int i = 0; i < HvVideoPluginRegistry_Count(r); ++i) {
        CVideoPluginDescriptor* d = HvVideoPluginRegistry_At(r, i);
        d->next = nullptr;
        if (r->buckets) PushToBucket(r, d);
    }
}

bool Matches(const CVideoPluginDescriptor* d, uint32_t hash, int kind, const wchar_t* identifier) {
    const wchar_t* own = QvfxIdentifierOf(d);
    return d->hash == hash && d->isOfx && VideoPlugInInfo_GetKind(d) == kind && own &&
           std::wcscmp(own, identifier) == 0;
}

} // namespace

int VideoPlugInInfo_GetKind(const CVideoPluginDescriptor* d) {
    const CQvfxPlugIn* record = d ? d->PlugIn() : nullptr;
    if (!record) return VIDEOPLUGIN_KIND_NONE;
    switch (record->contextKind) {
        case QVFX_CONTEXT_FILTER: return VIDEOPLUGIN_KIND_FILTER;
        case QVFX_CONTEXT_COMPOSITOR: return VIDEOPLUGIN_KIND_COMPOSITOR;
        case QVFX_CONTEXT_TRANSITION: return VIDEOPLUGIN_KIND_TRANSITION;
        case QVFX_CONTEXT_GENERATOR: return VIDEOPLUGIN_KIND_GENERATOR;
        default: return VIDEOPLUGIN_KIND_NONE;
    }
}

uint32_t HvVideoPlugin_HashText(const wchar_t* identifier, int kind) {
    uint32_t hash = uint32_t(kind) << 16;
    for (int i = 0; identifier && identifier[i]; ++i) hash ^= uint32_t(uint16_t(identifier[i])) << (i % 24);
    return hash;
}

void CVideoPluginDescriptor::GetClassIdText(wchar_t* buffer, int room) const {
    if (!buffer || room <= 0) return;
    const wchar_t* identifier = QvfxIdentifierOf(this);
    HvPrintF(buffer, room, L"{Qvfx:%s}", identifier ? identifier : L"");
}

int CVideoPluginDescriptor::IsHiddenClass() const {
    static const wchar_t* const kHidden[] = {L"{60614701-04FF-41a7-9EE4-4019163D6224}",
                                             L"{B95592D6-8A2E-11d2-95F4-00C04F8EDC2D}",
                                             L"{A4F42967-1E7C-4CF3-A7DD-840CD0A5599E}"};
    wchar_t text[300];
    GetClassIdText(text, 300);
    for (const wchar_t* hidden : kHidden)
        if (_wcsicmp(text, hidden) == 0) return 1;
    return 0;
}

CVideoPluginInstance* CVideoPluginDescriptor::CreateInstance(HRESULT* status) {
    HRESULT ignored = S_OK;
    if (!status) status = &ignored;
    auto* instance = new (std::nothrow) CVideoPluginInstanceQvfx(this, status);
    if (!instance) {
        *status = E_OUTOFMEMORY;
        return nullptr;
    }
    if (FAILED(*status)) {
        delete instance;
        return nullptr;
    }
    return instance;
}

HRESULT HvVideoPluginRegistry_Create(CVideoPluginRegistry** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* registry = new (std::nothrow) CVideoPluginRegistry();
    if (!registry) return E_OUTOFMEMORY;
    HRESULT hr = HvList_CreatePtrList(&registry->descriptors, 64, 64);
    if (FAILED(hr)) {
        delete registry;
        return hr;
    }
    *out = registry;
    return S_OK;
}

int HvVideoPluginRegistry_Count(const CVideoPluginRegistry* r) {
    return r && r->descriptors.cbItem ? r->descriptors.nItems : 0;
}

CVideoPluginDescriptor* HvVideoPluginRegistry_At(const CVideoPluginRegistry* r, int index) {
    if (index < 0 || index >= HvVideoPluginRegistry_Count(r)) return nullptr;
    return reinterpret_cast<CVideoPluginDescriptor* const*>(r->descriptors.pItems)[index];
}

void HvVideoPluginRegistry_Add(CVideoPluginRegistry* r, CVideoPluginDescriptor* d) {
    if (!r || !d) return;
    if (FAILED(HvList_InsertList(&r->descriptors, -1, &d, 1))) {
        delete d;
        return;
    }
    d->hash = HvVideoPlugin_HashText(QvfxIdentifierOf(d), VideoPlugInInfo_GetKind(d));
    const int count = HvVideoPluginRegistry_Count(r);
    // Keeps the load factor below one half: lookups run for every effect of a project being opened.
    if (r->bucketCount / 2 < count + 1)
        Rehash(r, r->bucketCount ? r->bucketCount * 2 + 1 : 511);
    else
        PushToBucket(r, d);
}

void HvVideoPluginRegistry_Build(CVideoPluginRegistry* r) {
    CQvfxEngine* engine = CQvfxEngine::Get();
    if (!r || !engine) return;
    for (int i = 0; i < engine->GetPlugInCount(); ++i) {
        CQvfxPlugIn* record = engine->GetPlugIn(i);
        if (!record) continue;
        auto* d = new (std::nothrow) CVideoPluginDescriptor();
        if (!d) continue;
        d->isOfx = 1;
        d->info = record;
        HvVideoPluginRegistry_Add(r, d);
    }
}

void HvVideoPluginRegistry_Destroy(CVideoPluginRegistry* r) {
    if (!r) return;
    for (int i = 0; i < HvVideoPluginRegistry_Count(r); ++i) delete HvVideoPluginRegistry_At(r, i);
    if (r->descriptors.cbItem) HvList_Destroy(&r->descriptors);
    HvMem_Free(r->buckets);
    delete r;
}

CVideoPluginRegistry* HvVideoPluginRegistry_Get() {
    return g_videoPluginRegistry;
}

void HvVideoPluginRegistry_Set(CVideoPluginRegistry* registry) {
    g_videoPluginRegistry = registry;
}

CVideoPluginDescriptor* HvVideoPlugin_FindByClassId(const CVideoPluginRegistry* r, const wchar_t* text, int kind,
                                                    int) {
    if (!r || !text) return nullptr;
    if (std::wcsncmp(text, L"{Qvfx:", 6) != 0) return nullptr; // no other family of plug-ins is hosted here
    wchar_t identifier[264];
    const size_t length = std::wcslen(text + 6);
    if (length == 0 || length > 263) return nullptr;
    std::wmemcpy(identifier, text + 6, length - 1);
    identifier[length - 1] = 0;
    if (!identifier[0]) return nullptr;
    const uint32_t hash = HvVideoPlugin_HashText(identifier, kind);
    if (r->bucketCount)
        for (const CVideoPluginDescriptor* d = r->buckets[hash % uint32_t(r->bucketCount)]; d; d = d->next)
            if (Matches(d, hash, kind, identifier)) return const_cast<CVideoPluginDescriptor*>(d);
    for (int i = 0; i < HvVideoPluginRegistry_Count(r); ++i) {
        CVideoPluginDescriptor* d = HvVideoPluginRegistry_At(r, i);
        if (Matches(d, hash, kind, identifier)) return d;
    }
    return nullptr;
}
