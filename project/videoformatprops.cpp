#include "project/project.h"
#include "project/videoformat.h"
#include "dialogs/appprefs.h"
#include "shell/services/appupdate.h"

#include <cstring>
#include <utility>

namespace {

// Read hold for a scope.
class ReadHold {
public:
    ReadHold(HVPROJECT* project, int index)
        : project_(project), format_(Project_LockVideoFormat(project, index, 0)) {}
    ~ReadHold() { Project_UnlockVideoFormat(project_, format_, 0, 0); }
    HVPROJECTVIDEOFORMAT* get() const { return format_; }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

private:
    HVPROJECT* project_;
    HVPROJECTVIDEOFORMAT* format_;
};

// Write hold for a scope; its release recomputes the derived values.
class WriteHold {
public:
    WriteHold(HVPROJECT* project, int index)
        : project_(project), format_(Project_LockVideoFormat(project, index, 1)) {}
    ~WriteHold() { Project_UnlockVideoFormat(project_, format_, 1, 1); }
    HVPROJECTVIDEOFORMAT* get() const { return format_; }
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;

private:
    HVPROJECT* project_;
    HVPROJECTVIDEOFORMAT* format_;
};

// Colour kinds are stored in the order 0, 5, 3, 4.
int ColorSlot(int kind) {
    switch (kind) {
        case 0:
            return 0;
        case 5:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        default:
            return -1;
    }
}

} // namespace

double Project_GetVideoFormat(HVPROJECT* project, int index, int* pixelFormat, HVFRAMEINFO* frameInfo,
                              SIZE* size, int* rotation, int* fieldMode, void* extra, int* ocioDisplay,
                              int* ocioView) {
    {
        ReadHold hold(project, index);
        HVPROJECTVIDEOFORMAT* f = hold.get();
        if (!f) return 0;
        const HVVIDEOFORMATDESC& d = f->desc;
        bool turned = !rotation && (d.rotation == 1 || d.rotation == 3);
        if (pixelFormat) *pixelFormat = d.pixelFormat;
        if (frameInfo) {
            *frameInfo = d.frameInfo;
            if (d.pixelFormat != HVPIXELFORMAT_PALETTE) frameInfo->frameInfoExtra = 0;
            if (turned && frameInfo->pixelAspect != 0) frameInfo->pixelAspect = 1.0 / frameInfo->pixelAspect;
        }
        if (size) *size = turned ? SIZE{d.height, d.width} : SIZE{d.width, d.height};
        if (rotation) *rotation = d.rotation;
        if (fieldMode) *fieldMode = d.fieldMode;
        if (extra) std::memcpy(extra, d.extraSettings, sizeof(d.extraSettings));
        if (ocioDisplay) *ocioDisplay = d.ocioDisplay;
        if (ocioView) *ocioView = d.ocioView;
    }
    return Project_GetFrameRate(project, index);
}

HRESULT Project_SetVideoFormat(HVPROJECT* project, int index, int pixelFormat, const HVFRAMEINFO* frameInfo,
                               const SIZE* size, const int* rotation, const int* fieldMode, const void* extra,
                               double frameRate, const int* ocioDisplay, const int* ocioView) {
    {
        WriteHold hold(project, index);
        HVPROJECTVIDEOFORMAT* f = hold.get();
        if (!f) return 0;
        HVVIDEOFORMATDESC& d = f->desc;
        if (pixelFormat) d.pixelFormat = pixelFormat;
        if (frameInfo) {
            d.frameInfo = *frameInfo;
            if (d.frameInfo.size == 0) d.frameInfo.size = 64;
            d.derivedFrameRate = d.frameInfo.frameRate / (d.frameRateDivisor ? d.frameRateDivisor : 1);
        }
        if (size) {
            d.width = size->cx;
            d.height = size->cy;
        }
        if (rotation) d.rotation = *rotation;
        if (fieldMode) d.fieldMode = *fieldMode;
        if (extra) std::memcpy(d.extraSettings, extra, sizeof(d.extraSettings));
        if (frameRate > 0) {
            d.frameInfo.frameRate = frameRate;
            d.derivedFrameRate = frameRate / (d.frameRateDivisor ? d.frameRateDivisor : 1);
        }
        if (ocioDisplay) d.ocioDisplay = *ocioDisplay;
        if (ocioView) d.ocioView = *ocioView;
    }
    Project_SetDirty(project, HVDIRTY_VIDEOFORMAT);
    return 0;
}

double Project_GetFrameRate(HVPROJECT* project, int index) {
    ReadHold hold(project, index);
    HVPROJECTVIDEOFORMAT* f = hold.get();
    if (!f) return 0;
    if (!(f->desc.derivedFrameRate > 0)) f->desc.derivedFrameRate = AppPrefs_Get()->defaultFrameRate;
    return f->desc.derivedFrameRate;
}

double Project_GetDisplayAspectRatio(HVPROJECT* project, int index) {
    ReadHold hold(project, index);
    HVPROJECTVIDEOFORMAT* f = hold.get();
    if (!f) return 0;
    double width = f->desc.width, height = f->desc.height, aspect = f->desc.frameInfo.pixelAspect;
    if (f->desc.rotation == 1 || f->desc.rotation == 3) {
        std::swap(width, height);
        if (aspect != 0) aspect = 1.0 / aspect;
    }
    return height != 0 ? width * aspect / height : 0;
}

int Project_GetVideoRotation(HVPROJECT* project) {
    int index = Project_GetVideoFormatIndex(project, 0);
    int rotation = 0;
    {
        ReadHold hold(project, index);
        if (hold.get()) rotation = hold.get()->desc.rotation;
    }
    Project_GetFrameRate(project, index);
    return rotation;
}

int Project_GetVideoFormatValue(HVPROJECT* project, int index, int which) {
    ReadHold hold(project, index);
    if (!hold.get()) return 0;
    return which == 1 ? hold.get()->desc.qualityA : hold.get()->desc.activeQuality;
}

int Project_SetVideoFormatValue(HVPROJECT* project, int index, int value, int which) {
    WriteHold hold(project, index);
    if (!hold.get()) return 0;
    if (which == 1)
        hold.get()->desc.qualityA = value;
    else if (which == 0)
        hold.get()->desc.qualityB = value;
    return 1;
}

HRESULT Project_GetVideoFormatMisc(HVPROJECT* project, int index, POINT* pair, int* qualityB,
                                   int* reducedSize) {
    ReadHold hold(project, index);
    HVPROJECTVIDEOFORMAT* f = hold.get();
    if (!f) return 0;
    int m = f->desc.qualityB == 1 ? 2 : 1;
    if (pair) *pair = POINT{f->desc.reduceX * m, f->desc.reduceY * m};
    if (qualityB) *qualityB = f->desc.qualityB;
    if (reducedSize) *reducedSize = f->desc.reducedSize;
    return 0;
}

HRESULT Project_SetVideoFormatMisc(HVPROJECT* project, int index, const POINT* pair, int qualityB,
                                   int reducedSize) {
    WriteHold hold(project, index);
    HVPROJECTVIDEOFORMAT* f = hold.get();
    if (!f) return 0;
    if (pair) {
        f->desc.reduceX = pair->x;
        f->desc.reduceY = pair->y;
    }
    f->desc.qualityB = qualityB;
    f->desc.reducedSize = reducedSize;
    return 0;
}

HRESULT Project_GetVideoFormatInfo(HVPROJECT* project, int index, SIZE* derivedSize, double* derivedFrameRate,
                                   int* pixelFormat, void** palette, int* activeQuality) {
    ReadHold hold(project, index);
    HVPROJECTVIDEOFORMAT* f = hold.get();
    if (!f) return 0;
    const HVVIDEOFORMATDESC& d = f->desc;
    if (derivedSize) *derivedSize = SIZE{d.derivedWidth, d.derivedHeight};
    if (derivedFrameRate) *derivedFrameRate = d.derivedFrameRate;
    if (pixelFormat) *pixelFormat = d.pixelFormat;
    if (palette)
        *palette = d.pixelFormat == HVPIXELFORMAT_PALETTE
                       ? reinterpret_cast<void*>(d.frameInfo.frameInfoExtra)
                       : nullptr;
    if (activeQuality) *activeQuality = d.activeQuality;
    return 0;
}

HRESULT Project_GetVideoFormatTriple(HVPROJECT* project, int index, int* optionA, double* optionB,
                                     int* optionC) {
    ReadHold hold(project, index);
    if (!hold.get()) return 0;
    if (optionA) *optionA = hold.get()->desc.optionA;
    if (optionB) *optionB = hold.get()->desc.optionB;
    if (optionC) *optionC = hold.get()->desc.optionC;
    return 0;
}

HRESULT Project_SetVideoFormatTriple(HVPROJECT* project, int index, int optionA, double optionB,
                                     int optionC) {
    {
        WriteHold hold(project, index);
        if (!hold.get()) return 0;
        hold.get()->desc.optionA = optionA;
        hold.get()->desc.optionB = optionB;
        hold.get()->desc.optionC = optionC;
    }
    Project_SetDirty(project, HVDIRTY_VIDEOFORMAT);
    return 0;
}

HRESULT Project_GetVideoFormatColor(HVPROJECT* project, int index, int kind, float* rgba) {
    ReadHold hold(project, index);
    int slot = ColorSlot(kind);
    if (hold.get() && slot >= 0 && rgba) std::memcpy(rgba, hold.get()->desc.colors[slot], sizeof(float) * 4);
    return 0;
}

HRESULT Project_SetVideoFormatColor(HVPROJECT* project, int index, int kind, const float* rgba) {
    {
        WriteHold hold(project, index);
        if (!hold.get()) return 0;
        int slot = ColorSlot(kind);
        if (slot >= 0 && rgba) std::memcpy(hold.get()->desc.colors[slot], rgba, sizeof(float) * 4);
    }
    Project_SetDirty(project, HVDIRTY_VIDEOFORMAT);
    return 0;
}

int Project_GetVideoFormatOption1(HVPROJECT* project, int index) {
    WriteHold hold(project, index);
    return hold.get() ? hold.get()->desc.option1 : 0;
}

HRESULT Project_SetVideoFormatOption1(HVPROJECT* project, int index, int value) {
    WriteHold hold(project, index);
    if (hold.get()) hold.get()->desc.option1 = value;
    return 0;
}

int Project_GetVideoFormatOption2(HVPROJECT* project, int index) {
    WriteHold hold(project, index);
    return hold.get() ? hold.get()->desc.option2 : 0;
}

HRESULT Project_SetVideoFormatOption2(HVPROJECT* project, int index, int value) {
    WriteHold hold(project, index);
    if (hold.get()) hold.get()->desc.option2 = value;
    return 0;
}

int Project_IsVideoBusMuted(HVPROJECT* project, int index) {
    ReadHold hold(project, index);
    return hold.get() && (hold.get()->desc.stateFlags & HVVIDEOFORMAT_STATE_MUTED) ? 1 : 0;
}

int Project_IsVideoBusSoloed(HVPROJECT* project, int index) {
    ReadHold hold(project, index);
    return hold.get() && (hold.get()->desc.stateFlags & HVVIDEOFORMAT_STATE_SOLOED) ? 1 : 0;
}

HRESULT Project_SetVideoBusMuted(HVPROJECT* project, int index, int on) {
    {
        WriteHold hold(project, index);
        if (!hold.get()) return 0;
        if (on)
            hold.get()->desc.stateFlags |= HVVIDEOFORMAT_STATE_MUTED;
        else
            hold.get()->desc.stateFlags &= ~HVVIDEOFORMAT_STATE_MUTED;
    }
    Project_SetDirty(project, HVDIRTY_MUTESOLO);
    return 0;
}

HRESULT Project_SetVideoBusSoloed(HVPROJECT* project, int index, int on) {
    {
        WriteHold hold(project, index);
        if (!hold.get()) return 0;
        if (on)
            hold.get()->desc.stateFlags |= HVVIDEOFORMAT_STATE_SOLOED;
        else
            hold.get()->desc.stateFlags &= ~HVVIDEOFORMAT_STATE_SOLOED;
    }
    HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_VIDEOBUSSOLO);
    return 0;
}
