// The envelope set record (object kind 65) and the envelope record (kind 64). Tracks, events, busses and the
// video output own envelope sets; a deep set record carries its envelopes, each with its points.
#pragma once
#include "audio/envelope.h"
#include "project/recordio.h"

#include <stddef.h>

struct HVPROJECT;

// Envelope set header, current version 72 bytes; the 64-byte form lacks the change count.
struct HVENVSETRECORD {
    int32_t size; // 72
    int32_t reserved;
    int64_t ownerStart;
    int64_t ownerLength;
    int32_t viewRect[4];      // the set's four setting words
    int64_t viewStart;        // the set's first 64-bit value
    int64_t viewSpan;         // the set's second 64-bit value
    int32_t selectedEnvelope; // set word E
    int32_t hotEnvelope;      // set word F
    int32_t changeCount;
    int32_t fxFilter; // set word G
};
static_assert(sizeof(HVENVSETRECORD) == 72, "the envelope set header is 72 bytes");
static_assert(offsetof(HVENVSETRECORD, viewRect) == 24 && offsetof(HVENVSETRECORD, viewStart) == 40 &&
                  offsetof(HVENVSETRECORD, selectedEnvelope) == 56 &&
                  offsetof(HVENVSETRECORD, changeCount) == 64,
              "envelope set header offsets");

// Envelope header, current version 56 bytes; 24-byte points follow.
struct HVENVELOPERECORD {
    int32_t size; // 56
    uint32_t flags;
    int32_t type;
    float minimum;
    float maximum;
    float neutral;
    int32_t pointCount; // at least 1
    uint32_t paramIndex;
    int32_t plugInIndex; // the FX parameter word
    GUID plugInClass;
    int32_t pointSize; // 24
};
static_assert(sizeof(HVENVELOPERECORD) == 56, "the envelope header is 56 bytes");
static_assert(offsetof(HVENVELOPERECORD, pointCount) == 24 && offsetof(HVENVELOPERECORD, plugInClass) == 36 &&
                  offsetof(HVENVELOPERECORD, pointSize) == 52,
              "envelope header offsets");

struct HVENVPOINTRECORD {
    int64_t time;
    float value;
    int32_t curve;
    uint32_t flags; // only the pin flag (0x4) is kept
    int32_t reserved;
};
static_assert(sizeof(HVENVPOINTRECORD) == 24, "an envelope point record is 24 bytes");

// The oldest envelope form: a 48-byte header holding the first point, then 16-byte points.
struct HVENVELOPERECORDOLD {
    int32_t size; // 48 or less
    uint32_t flags;
    int32_t type;
    float minimum;
    float maximum;
    float neutral;
    int32_t pointCount;
    int32_t reserved;
    int64_t firstTime;
    float firstValue;
    int32_t firstCurve;
};
static_assert(sizeof(HVENVELOPERECORDOLD) == 48, "the old envelope header is 48 bytes");
struct HVENVPOINTRECORDOLD {
    int64_t time;
    float value;
    int32_t curve;
};
static_assert(sizeof(HVENVPOINTRECORDOLD) == 16, "an old envelope point is 16 bytes");

HRESULT HvEnvelopeSet_Write(const tHVENVELOPESET* set, IStream* stream, uint32_t deep);
// Resets the set (its envelopes freed, kind 65, the owner) and reads a set record into it. A header of a size
// other than 72 or 64 is left unread: success, the set stays empty and the next record is read from the same
// place.
HRESULT HvEnvelopeSet_Read(IStream* stream, uint32_t deep, HVPROJECT* project, tHVENVELOPESET* set,
                           void* owner);
// E_UNEXPECTED (nothing written) for an envelope without points.
HRESULT HvEnvelope_Write(const tHVENVELOPE* envelope, IStream* stream, uint32_t deep);
// Reads an envelope and adds it to the set; 1 when the set already held one of its type (the set's envelope
// then takes the stored effect-parameter identity and the one read is dropped).
HRESULT HvEnvelope_Read(IStream* stream, uint32_t deep, HVPROJECT* project, tHVENVELOPESET* set);
HRESULT HvEnvelope_ReadOld(IStream* stream, HVPROJECT* project, tHVENVELOPESET* set);
