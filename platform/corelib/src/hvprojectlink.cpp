#include "hvcore/hvprojectlink.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <cstring>
#include <vector>

namespace {

constexpr ULONG kMaxData = 16u << 20;

// The whole of a stream from its current position, at most limit bytes (more is damage).
HRESULT ReadAll(IStream* stream, ULONG limit, std::vector<uint8_t>* out) {
    out->clear();
    uint8_t chunk[4096];
    for (;;) {
        ULONG got = 0;
        HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
        if (FAILED(hr)) return hr;
        if (got == 0) return S_OK;
        if (out->size() + got > limit) return HV_E_MALFORMED;
        out->insert(out->end(), chunk, chunk + got);
        if (hr == S_FALSE) return S_OK;
    }
}

} // namespace

HVCORE_FN(HRESULT) ProjectLinkReadMeta_LoadInfo(IHvReadMeta* meta, HVLINKPROJECTINFO* info, BOOL* hasLink) {
    if (!meta || !info || !hasLink) return E_POINTER;
    std::memset(info, 0, sizeof *info);
    *hasLink = FALSE;
    IHvReadProjectLinkMeta* link = nullptr;
    if (FAILED(meta->QueryInterface(IID_IHvReadProjectLinkMeta, reinterpret_cast<void**>(&link))) || !link)
        return S_OK;
    std::vector<uint8_t> bytes;
    IStream* stream = nullptr;
    HRESULT hr = link->GetProjectPathStream(&stream);
    if (SUCCEEDED(hr) && stream) {
        hr = ReadAll(stream, 520, &bytes);
        stream->Release();
        const size_t chars = bytes.size() / sizeof(WCHAR);
        if (SUCCEEDED(hr) && chars > 0) {
            std::memcpy(info->szProjectPath, bytes.data(), chars * sizeof(WCHAR));
            info->szProjectPath[chars < 260 ? chars : 259] = 0;
        }
    }
    stream = nullptr;
    if (info->szProjectPath[0] && SUCCEEDED(link->GetProjectDataStream(&stream)) && stream) {
        if (SUCCEEDED(ReadAll(stream, kMaxData, &bytes)) && !bytes.empty()) {
            info->pData = static_cast<uint8_t*>(HvMem_AllocZ(bytes.size()));
            if (info->pData) {
                std::memcpy(info->pData, bytes.data(), bytes.size());
                info->cbData = static_cast<int32_t>(bytes.size());
            }
        }
        stream->Release();
    }
    link->Release();
    *hasLink = info->szProjectPath[0] != 0;
    return S_OK;
}

HVCORE_FN(HRESULT)
ProjectLinkInfo_GetProjectData(const HVLINKPROJECTINFO* info, uint32_t kind, void* buffer, int room,
                               int* size) {
    if (!info || !size) return E_POINTER;
    *size = 0;
    for (int32_t at = 0; at + 8 <= info->cbData;) {
        uint32_t blockKind, blockSize;
        std::memcpy(&blockKind, info->pData + at, 4);
        std::memcpy(&blockSize, info->pData + at + 4, 4);
        if (blockSize > static_cast<uint32_t>(info->cbData - at - 8)) break;
        if (blockKind == kind) {
            *size = static_cast<int>(blockSize);
            if (buffer) {
                if (room < static_cast<int>(blockSize)) return HV_E_PATHTOOLONG;
                std::memcpy(buffer, info->pData + at + 8, blockSize);
            }
            return S_OK;
        }
        at += 8 + static_cast<int32_t>(blockSize);
    }
    return HV_E_NOTFOUND;
}

HVCORE_FN(void) ProjectLinkReadMeta_FreeInfo(HVLINKPROJECTINFO* info) {
    if (!info) return;
    HvMem_Free(info->pData);
    info->pData = nullptr;
    info->cbData = 0;
}
