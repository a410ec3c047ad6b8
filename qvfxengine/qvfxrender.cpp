// The render actions: one output frame of an instance (or its render clone) from one or two sources on the
// CPU, with the project set-up, the identity test, the sequence bracket and the field passes.
#include "qvfxengine/qvfxplugin.h"

#include "qvfxengine/qvfxclip.h"
#include "qvfxengine/qvfximage.h"
#include "qvfxengine/qvfxkeys.h"
#include "qvfxengine/qvfxofx.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxpropargs.h"
#include "qvfxengine/qvfxpropeffect.h"
#include "platform/openfx/ofxnames.h"
#include "hvcore/hvdib.h"

#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

enum { kFieldNone = 0, kFieldBoth = 1, kFieldLower = 2, kFieldUpper = 3 };

bool QvfxExtractsFields(const CQvfxClip* output) {
    return output && (output->fieldExtraction == QVFX_FIELD_SINGLE || output->fieldExtraction == QVFX_FIELD_DOUBLED);
}

int IdentityFieldToRender(int fieldMode) {
    return fieldMode == 1 ? kFieldNone : kFieldBoth;
}

double FrameStepForField(int fieldMode, const CQvfxClip* output) {
    if (fieldMode == 0) return QvfxExtractsFields(output) ? 0.5 : 1.0;
    if (fieldMode == 2 || fieldMode == 3) return 0.5;
    return 1.0;
}

int FirstFieldToRender(int fieldMode, const CQvfxClip* output, const CQvfxImage* image) {
    if (fieldMode == 1) return kFieldNone;
    if (fieldMode == 0 && QvfxExtractsFields(output))
        return image && image->field == QVFX_IMAGEFIELD_UPPER ? kFieldUpper : kFieldLower;
    return kFieldBoth;
}

int SecondFieldToRender(int first) {
    return first == kFieldUpper ? kFieldLower : kFieldUpper;
}

double RoundedFrames(int64_t ticks, double rate) {
    return std::floor(double(ticks) / 10000000.0 * rate * 2 + 0.5) * 0.5;
}

bool QvfxSameName(const CQvfxClip* clip, const wchar_t* name) {
    return clip && clip->name && name && std::wcscmp(clip->name, name) == 0;
}

HRESULT QvfxCopyFrame(const QvfxRenderFrame& to, const QvfxRenderFrame& from) {
    const RECT all{0, 0, to.header->biWidth, std::abs(to.header->biHeight)};
    const RECT src{0, 0, from.header->biWidth, std::abs(from.header->biHeight)};
    return HvDibCopy(to.header, to.bits, &all, to.stride, from.header, from.bits, &src, from.stride, 3, 0, 0);
}

// The instance's clips that a render attaches, detached whatever way the render leaves.
struct QvfxAttached {
    CQvfxClip* clips[3] = {};
    ~QvfxAttached() {
        for (CQvfxClip* clip : clips)
            if (clip) clip->ReleaseImage();
    }
};

HRESULT QvfxAttach(QvfxAttached& held, int slot, CQvfxClip* clip, const QvfxRenderFrame& frame, int64_t time,
                   int fieldMode, int view, bool bgra, double rate) {
    const int field = fieldMode == 0 ? QVFX_IMAGEFIELD_BOTH : QVFX_IMAGEFIELD_NONE;
    HRESULT hr = clip->AttachImage(frame, time, field, view, bgra);
    if (FAILED(hr)) return hr;
    clip->frameRate = rate;
    held.clips[slot] = clip;
    return S_OK;
}

} // namespace

void CQvfxPlugIn::SetFrameRate(double rate) {
    if (rate != 0 && frameRate != 0 && rate != frameRate) {
        for (int i = 0; i < parameters.Count(); ++i) {
            CQvfxPlugInParameter* p = parameters.At(i);
            if (p && p->keys) QvfxKeys_ScaleAll(p->keys, rate, frameRate);
        }
    }
    frameRate = rate;
    if (effectSet) effectSet->frameRate = rate;
}

void CQvfxPlugIn::SetDuration(int64_t newDuration) {
    if (newDuration == duration) return;
    duration = newDuration;
    const double rate = frameRate > 0 ? frameRate : 30.0;
    const double frames = RoundedFrames(newDuration, rate);
    if (effectSet) effectSet->effectDuration = frames;
    const wchar_t* names[QVFX_MAX_CLIPS];
    for (int i = 0; i < clipCount; ++i) {
        clips[i]->frameRange[0] = 0;
        clips[i]->frameRange[1] = frames - 0.5;
        names[i] = clips[i]->name;
    }
    InstanceChangedBracket(kOfxTypeClip, names, clipCount);
}

void CQvfxPlugIn::SetupProject(int width, int height, DWORD type, double rate, double pixelAspect,
                               const double* info) {
    frameRate = rate;
    if (effectSet) {
        effectSet->frameRate = rate;
        effectSet->pixelAspectRatio = pixelAspect;
        effectSet->projectOffset[0] = effectSet->projectOffset[1] = 0;
        effectSet->projectSize[0] = effectSet->projectExtent[0] = width * pixelAspect;
        effectSet->projectSize[1] = effectSet->projectExtent[1] = height;
        effectSet->effectDuration = RoundedFrames(duration, rate);
        effectSet->valuesWritten = 1;
    }
    pixelType = static_cast<int32_t>(type);
    if (info) std::memcpy(renderInfo, info, sizeof renderInfo);
}

HRESULT CQvfxPlugIn::RenderFilter(const QvfxRenderFrame& output, const QvfxRenderFrame* source, int64_t time,
                                  int64_t sourceTime, uint32_t quality, int fieldMode, int renderView,
                                  int viewsToRender, int attachedOnly, int64_t timelineTime, double scaleX,
                                  double scaleY) {
    CQvfxClip* out = namedClips[QVFX_CLIP_OUTPUT];
    CQvfxClip* in = namedClips[QVFX_CLIP_SOURCE];
    if (!out || !output.header || (source && !in)) return E_FAIL;
    QvfxUnsafeLock lock(this);
    const bool bgra = (bitDepths & (QVFX_DEPTH_BGRA_BYTE | QVFX_DEPTH_BGRA_FLOAT)) != 0;
    attachedFramesOnly = attachedOnly;
    const double rate = frameRate > 0 ? frameRate : 30.0;
    const double ratio = output.pixelAspect > 0 ? output.pixelAspect : 1.0;
    if (effectSet && !effectSet->valuesWritten)
        SetupProject(output.header->biWidth, std::abs(output.header->biHeight), HvGetPixelType(output.header), rate,
                     ratio, nullptr);

    CQvfxRenderArgs args{};
    args.time = RoundedFrames(time, rate);
    args.timelineTime = double(timelineTime) / 10000000.0 * frameRate;
    args.renderWindow[2] = output.header->biWidth;
    args.renderWindow[3] = std::abs(output.header->biHeight);
    args.fieldToRender = IdentityFieldToRender(fieldMode);
    args.viewsToRender = viewsToRender;
    args.renderView = renderView;
    args.quality = static_cast<int32_t>(quality);
    args.renderScale[0] = scaleX;
    args.renderScale[1] = scaleY;

    QvfxAttached held;
    if (contextKind != QVFX_CONTEXT_GENERATOR && source) {
        auto* identity = new (std::nothrow) CQvfxPropertySetIsIdentityInOutArg(&args);
        if (identity && binding) {
            const OfxStatus status = binding->CallActionRaw(kOfxImageEffectActionIsIdentity, Handle(),
                                                            identity->Handle(), identity->Handle(), nullptr);
            if (status == kOfxStatOK && identity->identityTime == args.time &&
                QvfxSameName(in, identity->identityClip)) {
                identity->Destroy();
                return QvfxCopyFrame(output, *source);
            }
        }
        if (identity) identity->Destroy();
        HRESULT hr = QvfxAttach(held, 0, in, *source, sourceTime, fieldMode, renderView, bgra, rate);
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = QvfxAttach(held, 1, out, output, time, fieldMode, renderView, bgra, rate);
    if (FAILED(hr)) return hr;
    args.frameStep = FrameStepForField(fieldMode, out);

    HRESULT result = E_FAIL;
    auto* sequence = new (std::nothrow) CQvfxPropertySetBeginEndSequenceRenderInArg(&args);
    if (sequence) {
        if (detailedLog) sequence->traceLog = ownLog;
        result = SendAction(kOfxImageEffectActionBeginSequenceRender, sequence, nullptr);
    }
    CQvfxImage* image = out->CurrentImage();
    args.renderWindow[2] = image->width;
    args.renderWindow[3] = image->height;
    args.fieldToRender = FirstFieldToRender(fieldMode, out, image);
    image->renderScale[0] = args.renderScale[0];
    image->renderScale[1] = args.renderScale[1];
    auto* render = new (std::nothrow) CQvfxPropertySetRenderInArg(&args);
    if (render) {
        result = SendAction(kOfxImageEffectActionRender, render, nullptr);
        if (contextKind != QVFX_CONTEXT_GENERATOR && fieldMode == 0 && QvfxExtractsFields(out)) {
            // The other field, half a frame later.
            const int64_t half = static_cast<int64_t>(5000000.0 / rate);
            HRESULT again = S_OK;
            if (source) again = QvfxAttach(held, 0, in, *source, sourceTime + half, 0, renderView, bgra, rate);
            if (SUCCEEDED(again)) again = QvfxAttach(held, 1, out, output, time + half, 0, renderView, bgra, rate);
            if (SUCCEEDED(again)) {
                out->CurrentImage()->renderScale[0] = args.renderScale[0];
                out->CurrentImage()->renderScale[1] = args.renderScale[1];
                args.fieldToRender = SecondFieldToRender(args.fieldToRender);
                args.time += 0.5;
                result = SendAction(kOfxImageEffectActionRender, render, nullptr);
            } else {
                result = again;
            }
        }
        render->Destroy();
    }
    if (sequence) {
        SendAction(kOfxImageEffectActionEndSequenceRender, sequence, nullptr);
        sequence->Destroy();
    }
    return result;
}

HRESULT CQvfxPlugIn::RenderTwoInput(const QvfxRenderFrame& output, const QvfxRenderFrame& first,
                                    const QvfxRenderFrame& second, int64_t time, int64_t secondTime,
                                    double progress, uint32_t quality, int fieldMode, int renderView,
                                    int viewsToRender, int64_t timelineTime, double scaleX, double scaleY) {
    const bool compositor = contextKind == QVFX_CONTEXT_COMPOSITOR;
    CQvfxClip* out = namedClips[QVFX_CLIP_OUTPUT];
    CQvfxClip* a = namedClips[compositor ? QVFX_CLIP_BACKGROUND : QVFX_CLIP_SOURCEFROM];
    CQvfxClip* b = namedClips[compositor ? QVFX_CLIP_FOREGROUND : QVFX_CLIP_SOURCETO];
    if (!out || !a || !b || !output.header) return E_FAIL;
    QvfxUnsafeLock lock(this);
    const bool bgra = (bitDepths & (QVFX_DEPTH_BGRA_BYTE | QVFX_DEPTH_BGRA_FLOAT)) != 0;
    const double rate = output.frameRate > 0 ? output.frameRate : (frameRate > 0 ? frameRate : 30.0);
    const double ratio = output.pixelAspect > 0 ? output.pixelAspect : 1.0;
    if (CQvfxPlugInParameter* transition = FindParameterByName(L"Transition")) {
        LockParameters();
        transition->v.dValue[0] = progress;
        UnlockParameters();
    }
    if (effectSet && !effectSet->valuesWritten)
        SetupProject(output.header->biWidth, std::abs(output.header->biHeight), HvGetPixelType(output.header), rate,
                     ratio, nullptr);

    CQvfxRenderArgs args{};
    args.time = RoundedFrames(time, frameRate > 0 ? frameRate : 30.0);
    args.timelineTime = double(timelineTime) / 10000000.0 * frameRate;
    args.renderWindow[2] = output.header->biWidth;
    args.renderWindow[3] = std::abs(output.header->biHeight);
    args.fieldToRender = IdentityFieldToRender(fieldMode);
    args.viewsToRender = viewsToRender;
    args.renderView = renderView;
    args.quality = static_cast<int32_t>(quality);
    args.renderScale[0] = scaleX;
    args.renderScale[1] = scaleY;

    if (auto* identity = new (std::nothrow) CQvfxPropertySetIsIdentityInOutArg(&args)) {
        if (binding) {
            const OfxStatus status = binding->CallActionRaw(kOfxImageEffectActionIsIdentity, Handle(),
                                                            identity->Handle(), identity->Handle(), nullptr);
            if (status == kOfxStatOK && identity->identityTime == args.time) {
                const wchar_t* name = identity->identityClip;
                const bool isFirst = QvfxSameName(a, name), isSecond = QvfxSameName(b, name);
                if (isFirst || isSecond) {
                    identity->Destroy();
                    return QvfxCopyFrame(output, isFirst ? first : second);
                }
            }
        }
        identity->Destroy();
    }
    QvfxAttached held;
    HRESULT hr = QvfxAttach(held, 0, a, first, time, fieldMode, renderView, bgra, rate);
    if (SUCCEEDED(hr)) hr = QvfxAttach(held, 2, b, second, secondTime, fieldMode, renderView, bgra, rate);
    if (SUCCEEDED(hr)) hr = QvfxAttach(held, 1, out, output, time, fieldMode, renderView, bgra, rate);
    if (FAILED(hr)) return hr;
    args.frameStep = FrameStepForField(fieldMode, out);

    HRESULT result = E_FAIL;
    auto* sequence = new (std::nothrow) CQvfxPropertySetBeginEndSequenceRenderInArg(&args);
    if (sequence) {
        if (detailedLog) sequence->traceLog = ownLog;
        result = SendAction(kOfxImageEffectActionBeginSequenceRender, sequence, nullptr);
    }
    CQvfxImage* image = out->CurrentImage();
    args.renderWindow[2] = image->width;
    args.renderWindow[3] = image->height;
    args.fieldToRender = FirstFieldToRender(fieldMode, out, image);
    image->renderScale[0] = args.renderScale[0];
    image->renderScale[1] = args.renderScale[1];
    if (auto* render = new (std::nothrow) CQvfxPropertySetRenderInArg(&args)) {
        result = SendAction(kOfxImageEffectActionRender, render, nullptr);
        if (fieldMode == 0 && QvfxExtractsFields(out)) {
            const int64_t half = static_cast<int64_t>(5000000.0 / rate);
            HRESULT again = QvfxAttach(held, 0, a, first, time + half, 0, renderView, bgra, rate);
            if (SUCCEEDED(again)) again = QvfxAttach(held, 2, b, second, secondTime + half, 0, renderView, bgra, rate);
            if (SUCCEEDED(again)) again = QvfxAttach(held, 1, out, output, time + half, 0, renderView, bgra, rate);
            if (SUCCEEDED(again)) {
                args.fieldToRender = SecondFieldToRender(args.fieldToRender);
                args.time += 0.5;
                result = SendAction(kOfxImageEffectActionRender, render, nullptr);
            } else {
                result = again;
            }
        }
        render->Destroy();
    }
    if (sequence) {
        SendAction(kOfxImageEffectActionEndSequenceRender, sequence, nullptr);
        sequence->Destroy();
    }
    return result;
}
