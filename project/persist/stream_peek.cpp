#include "project/persist/stream_peek.h"

uint32_t IStream_PeekUInt32(IStream* stream) {
    if (!stream) return 0;
    uint32_t value = 0;
    ULONG read = 0;
    if (FAILED(stream->Read(&value, sizeof value, &read)) || read == 0) return 0;
    LARGE_INTEGER back;
    back.QuadPart = -static_cast<LONGLONG>(read);
    if (FAILED(stream->Seek(back, STREAM_SEEK_CUR, nullptr))) return 0;
    return read == sizeof value ? value : 0;
}
