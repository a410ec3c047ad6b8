#include "disc/cdmarkerinfo.h"

#include "hvcore/hvresult.h"

#include <cstring>

// Fixed, not moveable: moveable blocks draw on a table of 65,536 handles per process.
HVCDMARKERINFO* CdMarkerInfo_Alloc() {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(HVCDMARKERINFO));
    if (!block) return nullptr;
    auto* info = static_cast<HVCDMARKERINFO*>(GlobalLock(block));
    if (!info) GlobalFree(block);
    return info;
}

void CdMarkerInfo_Free(HVCDMARKERINFO* info) {
    if (!info) return;
    HGLOBAL block = GlobalHandle(info);
    if (!block) return;
    GlobalUnlock(block);
    GlobalFree(block);
}

HRESULT CdMarkerInfo_Persist(const HVCDMARKERINFO* info, IStream* stream) {
    if (!info || !stream) return E_INVALIDARG;
    uint8_t record[16] = {};
    std::memcpy(record, &info->flags, 4);
    wchar_t isrc[HVCDMARKER_ISRC_LENGTH + 1] = {};
    std::memcpy(isrc, info->isrc, HVCDMARKER_ISRC_LENGTH * sizeof(wchar_t));
    // Converted into 13 bytes so that a full 12-character code keeps all its characters; the 13th byte,
    // the terminator, is dropped.
    char ansi[HVCDMARKER_ISRC_LENGTH + 1] = {};
    int n = WideCharToMultiByte(CP_ACP, 0, isrc, -1, ansi, sizeof ansi, nullptr, nullptr);
    if (n == 0) {
        // A text that does not fit keeps what was converted.
        ansi[HVCDMARKER_ISRC_LENGTH] = 0;
    }
    std::memcpy(record + 4, ansi, HVCDMARKER_ISRC_LENGTH);
    ULONG written = 0;
    HRESULT hr = stream->Write(record, sizeof record, &written);
    if (FAILED(hr)) return hr;
    return written == sizeof record ? S_OK : HV_E_WRITE;
}

HRESULT CdMarkerInfo_Create(HVCDMARKERINFO* info, IStream* stream) {
    if (!info || !stream) return E_INVALIDARG;
    uint8_t record[16] = {};
    ULONG read = 0;
    HRESULT hr = stream->Read(record, sizeof record, &read);
    if (FAILED(hr)) return hr;
    if (read != sizeof record) return HV_E_READ;
    std::memcpy(&info->flags, record, 4);
    int length = 0;
    while (length < HVCDMARKER_ISRC_LENGTH && record[4 + length]) ++length;
    std::memset(info->isrc, 0, sizeof info->isrc);
    if (length)
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(record + 4), length, info->isrc,
                            HVCDMARKER_ISRC_LENGTH);
    info->isrc[HVCDMARKER_ISRC_LENGTH] = 0;
    return S_OK;
}
