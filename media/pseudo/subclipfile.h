// Subclips: a time range of one or two media, played forwards or backwards. The subclip's file opens its
// sources through the media pool, snaps the range to their coarsest frame or sample grid and hands out streams
// and metadata that translate every request into the sources' coordinates. Nothing of a subclip is stored
// beyond its META path.
#pragma once
#include "hvcore/hvreadif.h"

#include <stdint.h>

struct MetaPathInfo;
struct MediaPool;

// The reader of a subclip's META path (kind 3; else E_UNEXPECTED). Its sources are added to the pool (and, in
// a project's pool, referenced there by path). A missing source gives HV_E_NOTFOUND, with the reader when the
// pool still had a media for it. canWrite and classHasWriter come from the last source media; sourceStart
// and length are the snapped range.
HRESULT SubClipFile_Create(const wchar_t* path, const MetaPathInfo* info, IHvReadFile** out, int* canWrite,
                           int* classHasWriter, int64_t sourceStart[2], int64_t* length, MediaPool* pool);

// Time and position rounding of the subclip's grid: NearestInt rounds x + 1.5e-8 to nearest (ties to even);
// the time of unit k at rate r is NearestInt(k * 1e7 / r + 1e-5 - 0.499999985); the unit of a time t is
// NearestInt(t * 1e-7 * r + 1.5e-8).
int64_t SubClip_TimeOfUnit(int64_t unit, double rate);
int64_t SubClip_UnitOfTime(int64_t time, double rate);
// Snaps a range to the grid of rate: the start to its nearest unit, the end (from the unsnapped start) too.
void SubClip_SnapRange(double rate, int64_t* start, int64_t* length);
// The source frame of subclip frame n, or -1 outside [0, length).
int64_t SubClip_SourceFrame(int64_t n, int64_t start, int64_t length, int reversed);
