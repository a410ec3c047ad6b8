// The event and track steps of the slice render: an event's source frame read and conditioned (frame-rate
// conversion, eye of a stereoscopic source, alpha, rotation, media effects), placed into the output geometry,
// run through its effects and faded by its opacity; a track's layer from one or two events, crossfaded or
// combined by a transition.
#pragma once
#include "video2/render/slicerender.h"

// The source frame at the slice time by the event's frame-rate conversion; null on failure (the HRESULT is
// recorded in the renderer).
CImageBuffer* HvEventSource_GetFrame(HvRenderContext* context, HvEventRenderRecord* event, double windowFraction);
HRESULT HvEventSource_ReadFrame(HvRenderContext* context, HvEventRenderRecord* event, int index, int64_t frameOffset,
                                CImageBuffer** out);
// The event's frame in output geometry; never null while memory lasts. placed receives 1 when the frame was
// placed into the output geometry (its outside is transparent).
CImageBuffer* HvEventFrame_Render(HvRenderContext* context, HvEventRenderRecord* event, int* placed,
                                  CImageBuffer** mask);
CImageBuffer* HvEventFrame_Place(HvRenderContext* context, HvEventRenderRecord* event, CImageBuffer* frame,
                                 uint32_t qualityFlags, int* placed);
// Runs the event's filter-kind-2 effects and fades the frame by its opacity when asked; takes over the frame.
CImageBuffer* HvEventFx_Apply(HvRenderContext* context, HvEventRenderRecord* event, CImageBuffer* frame,
                              CImageBuffer* mask, int fade, float opacity, int placed);
// The track's layer from its events; null when the track has none.
CImageBuffer* HvTrackLayer_Render(HvRenderContext* context, HvTrackRenderRecord* record);
