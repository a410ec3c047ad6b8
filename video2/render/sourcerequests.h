// Source frame requests: the source frames an event needs for one slice (the frame at the slice time, and for
// frame-rate conversion the neighbour frame or every frame of a resampling window), kept in two tables per
// event (the main stream and the stereoscopic pair stream). They are announced to the reader service before
// the render, read during it, and announcements never read are withdrawn when the record is released.
#pragma once
#include "video2/render/renderrecords.h"

class CImageBuffer;

void HvSourceRequests_Add(HvSourceRequestTable* table, int32_t flags, int64_t frame, int32_t pixelType,
                          double gamma, int32_t level, const RECT* rect, uint32_t quality, int32_t keyOverride);
void HvSourceRequests_Prefetch(HvSourceRequestTable* table);
HRESULT HvSourceRequests_Read(HvSourceRequestTable* table, CImageBuffer** out, int index);
void HvSourceRequests_Release(HvSourceRequestTable* table);
void HvSourceRequests_Plan(HvEventRenderRecord* event, double outputRate, int skip);
HRESULT HvSourceRequests_ReadWith(HvSourceRequestTable* table, CImageBuffer** out, int64_t frame, int32_t pixelType,
                                  double gamma, int32_t level, const RECT* rect, uint32_t quality, uint32_t flags);
void HvSourceRequests_Clear(HvSourceRequestTable* table);
int64_t HvTime_FramesToNanotime(double frames, double rate);
