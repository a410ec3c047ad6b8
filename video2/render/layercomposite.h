// Layer compositing: a track's own layer (or a parent track's finished group) composited onto the frame built
// from the layers below it, with the layer block or the parent block of the track's record: by a destination
// rectangle with the core library's composite, or through the block's quad; a compositor effect gets the
// placed layer and the destination.
#pragma once
#include "video2/render/slicerender.h"

#include "hvcore/hvdib.h"

// The layer reference is consumed; *destination becomes the composited frame.
HRESULT HvLayer_Composite(HvRenderContext* context, HvTrackRenderRecord* record, int layerFlag,
                          CImageBuffer** destination, const tHVDIBPIXEL& fill, CImageBuffer* layer);
// Composites the layer onto the destination with the block's mode and level, by the quad (given, or the block's
// own when its quad flag is set) or the block's rectangle. 0, or E_OUTOFMEMORY.
HRESULT HvLayer_Place(HvRenderContext* context, const tHVQUAD* quad, const HvCompositingBlock* block,
                      CImageBuffer** destination, CImageBuffer* layer);
