#include "video2/render/sourcerequests.h"
#include "video2/render/framereader.h"
#include "video2/render/readerservice.h"
#include "video2/render/temporalacc.h"
#include "video2/render/videoservices.h"

#include "hvcore/hvreadif.h"

#include <algorithm>
#include <cstring>

void HvSourceRequests_Add(HvSourceRequestTable* table, int32_t flags, int64_t frame, int32_t pixelType,
                          double gamma, int32_t level, const RECT* rect, uint32_t quality, int32_t keyOverride) {
    if (!table->source || table->count >= HVSOURCE_REQUESTS) return;
    HvSourceRequest& r = table->entries[table->count++];
    r.params = HvReadParams{flags, frame, pixelType, gamma, level, rect ? *rect : RECT{}, quality, keyOverride};
    r.pending = 0;
}

void HvSourceRequests_Prefetch(HvSourceRequestTable* table) {
    if (!table->source || !table->services) return;
    CReaderService* reader = table->services->GetReaderService();
    if (!reader) return;
    for (int i = 0; i < table->count; ++i) {
        reader->Prefetch(table->source, int32_t(table->tag), &table->entries[i].params);
        ++table->entries[i].pending;
    }
}

HRESULT HvSourceRequests_ReadWith(HvSourceRequestTable* table, CImageBuffer** out, int64_t frame, int32_t pixelType,
                                  double gamma, int32_t level, const RECT* rect, uint32_t quality, uint32_t flags) {
    if (out) *out = nullptr;
    if (!table->source || !table->services) return E_FAIL;
    return HvVideoStream_ReadFrameIB(table->source, table->services->GetImageBufferPool(), pixelType, gamma, level,
                                     rect, quality, out, nullptr, frame, flags, nullptr);
}

HRESULT HvSourceRequests_Read(HvSourceRequestTable* table, CImageBuffer** out, int index) {
    if (out) *out = nullptr;
    if (!table->source || !table->services || index < 0 || index >= table->count) return E_FAIL;
    HvSourceRequest& r = table->entries[index];
    CReaderService* reader = table->services->GetReaderService();
    if (reader && reader->IsEnabled() && r.pending > 0) {
        const HRESULT hr = reader->Read(out, table->source, int32_t(table->tag), &r.params);
        --r.pending;
        return hr;
    }
    return HvSourceRequests_ReadWith(table, out, r.params.frame, r.params.pixelType, r.params.gamma, r.params.level,
                                     &r.params.rect, r.params.quality, uint32_t(r.params.flags));
}

void HvSourceRequests_Release(HvSourceRequestTable* table) {
    if (table->source && table->services) {
        if (CReaderService* reader = table->services->GetReaderService())
            for (int i = 0; i < table->count; ++i)
                for (int n = 0; n < table->entries[i].pending; ++n)
                    reader->Cancel(table->source, int32_t(table->tag), &table->entries[i].params);
    }
    if (table->source) table->source->Release();
    std::memset(table, 0, sizeof(*table));
}

void HvSourceRequests_Clear(HvSourceRequestTable* table) {
    table->count = 0;
}

int64_t HvTime_FramesToNanotime(double frames, double rate) {
    return int64_t(frames / rate * 10000000.0 + 0.5);
}

void HvSourceRequests_Plan(HvEventRenderRecord* e, double outputRate, int skip) {
    e->conversion = HVCONV_ONE;
    if (skip || e->main.count == 0) return;
    const HvReadParams first = e->main.entries[0].params;
    const double sourceRate = e->sourceFormat.frameRate;
    const bool interlaced = e->sourceFormat.fieldOrder == 1 || e->sourceFormat.fieldOrder == 2;
    if ((e->flags & HVEVT_F_RESAMPLE) && e->speed * sourceRate > outputRate && sourceRate > 0) {
        e->conversion = HVCONV_TEMPORAL;
        double window = e->speed / outputRate;
        if (e->kind == 0 || e->kind == 1 || e->kind == 3 || e->kind == 4) window *= 1.5;
        e->window = window;
        const int64_t target = HvTime_FramesToNanotime(double(first.frame) + e->phase, sourceRate);
        HvTemporalAcc acc;
        HvTemporalAcc_Clear(&acc);
        HvTemporalAcc_Setup(&acc, 2, window, sourceRate);
        int64_t lo = 0, hi = 0;
        HvTemporalAcc_GetRange(&acc, target, &lo, &hi);
        for (HvSourceRequestTable* t : {&e->main, &e->pair}) {
            if (!t->source) continue;
            const HvReadParams tmpl = t->entries[0].params;
            HvSourceRequests_Clear(t);
            for (int64_t u = lo; u < hi; ++u)
                HvSourceRequests_Add(t, tmpl.flags, u, e->decodedPixelType, tmpl.gamma, tmpl.level, &tmpl.rect,
                                     tmpl.quality, 0);
        }
        return;
    }
    if ((e->flags & HVEVT_F_RESAMPLE) && e->phase != 0) {
        if (e->phase <= 0.5 && interlaced) {
            e->conversion = HVCONV_FIELDS;
            return;
        }
        for (HvSourceRequestTable* t : {&e->main, &e->pair}) {
            if (!t->source || t->count == 0) continue;
            const HvReadParams tmpl = t->entries[0].params;
            HvSourceRequests_Add(t, tmpl.flags, std::min(tmpl.frame + 1, e->streamEnd - 1), tmpl.pixelType, tmpl.gamma,
                                 tmpl.level, &tmpl.rect, tmpl.quality, tmpl.keyOverride);
        }
        e->conversion = HVCONV_BLEND;
    }
}
