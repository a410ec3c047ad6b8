// The streams and metadata of a subclip: each holds the source's interface and maps positions into the
// source's range.
#pragma once
#include "hvcore/hvreadif.h"

#include <stdint.h>

// Where a stream of the subclip lies in its source.
struct SubClipRange {
    int64_t start;  // first unit (frame or sample frame) of the source
    int64_t length; // units, at least 1
    double rate;    // frames or samples per second
    int reversed;
    int typeIndexOffset; // the streams of this type in the sources before this one
    int fileIndexOffset; // the streams of the sources before this one
};

// A subclip stream over an opened source stream: audio (type 1) or video (type 2) by the source stream's
// position; E_UNEXPECTED for other kinds. The new stream holds its own references.
HRESULT SubClipStream_Make(IHvReadFile* sourceFile, IHvReadStream* source, const SubClipRange& range,
                           IHvReadStream** out);

// The subclip's metadata over the source's: markers inside [start, start + length) made relative to the
// subclip (mirrored when reversed), and the time codes of the range.
HRESULT SubClipReadMeta_Create(IHvReadMeta* source, int64_t start, int64_t length, int reversed,
                               IHvReadMeta** out);
