#include "media/mpool/media.h"

HRESULT HVMEDIA::AddFileIndex(HVMEDIA* media, int32_t index) {
    if (!media) return E_POINTER;
    if (!media->fileIndexes.cbItem) {
        HRESULT hr =
            HvList_CreateExZ(&media->fileIndexes, sizeof(int32_t), 0, 16, 0x40000000, nullptr, 0, nullptr);
        if (FAILED(hr)) return hr;
    }
    return HvList_InsertList(&media->fileIndexes, -1, &index, 1);
}
