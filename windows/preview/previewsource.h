// The project's frame source for a preview renderer: the binding of an output to a project and its format, the
// callbacks through which the renderer's thread asks for frames (rendered by the frame render driver), and the
// playback clock it is paced by.
#pragma once
#include "windows/preview/previewrenderer.h"

struct HVPROJECT;

struct PreviewSourceBinding {
    HvPreviewContext context; // the renderer's context record; its source is this binding
    HVPROJECT* project;
    int32_t index; // the output index
};

// Fills the renderer's initialisation record from the project's active video format and starts it drawing into
// window; the clock reads the transport's position through playPosition (null: no clock).
HRESULT PreviewSource_Start(IHvAXVideoPreview* renderer, HWND window, PreviewSourceBinding* binding,
                            int64_t (*playPosition)());
// The clock over a position function, with one reference.
IHvPreviewClock* PreviewClock_Create(int64_t (*position)());
