// DirectShow media-type records: copying, freeing and comparing AM_MEDIA_TYPE. Format blocks are COM task
// memory; pUnk is copied as a plain pointer and never counted.
#pragma once
#include "media/qmdshow.h"

namespace Quenmark_DirectShow {

void InitMediaType(AM_MEDIA_TYPE* type);
HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src);
HRESULT AssignMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src);
void FreeMediaType(AM_MEDIA_TYPE* type);
void DeleteMediaType(AM_MEDIA_TYPE* type);
HRESULT CreateMediaType(AM_MEDIA_TYPE** out, const AM_MEDIA_TYPE* src);
bool IsPartiallySpecified(const AM_MEDIA_TYPE* type);
bool IsSameMediaType(const AM_MEDIA_TYPE* a, const AM_MEDIA_TYPE* b);
bool MatchMediaType(const AM_MEDIA_TYPE* a, const AM_MEDIA_TYPE* b);
bool IsSameStreamFormat(const AM_MEDIA_TYPE* a, const BYTE* bFormat, ULONG bSize);

} // namespace Quenmark_DirectShow
