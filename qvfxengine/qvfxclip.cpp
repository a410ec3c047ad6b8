#include "qvfxengine/qvfxclip.h"

#include "qvfxengine/qvfximage.h"
#include "qvfxengine/qvfxplugin.h"

#include "qvfxengine/qvfxpropclip.h"
#include "qvfxengine/qvfxstrings.h"

#include <initializer_list>
#include <cwchar>
#include <new>

bool QvfxIsInputClipName(const wchar_t* name) {
    if (!name) return false;
    return std::wcsncmp(name, L"Source", 6) == 0 || std::wcscmp(name, L"Foreground") == 0 ||
           std::wcscmp(name, L"Background") == 0;
}

CQvfxClip* CQvfxClip::Create(CQvfxPlugIn* owner, const char* utf8Name) {
    auto* clip = new (std::nothrow) CQvfxClip();
    if (!clip) return nullptr;
    clip->owner = owner;
    clip->fieldExtraction = QVFX_FIELD_DOUBLED;
    clip->name = QvfxStrDupUtf8(utf8Name);
    clip->isInput = QvfxIsInputClipName(clip->name) ? 1 : 0;
    clip->propertySet = new (std::nothrow) CQvfxPropertySetClip(clip);
    if (!clip->name || !clip->propertySet) {
        Delete(clip);
        return nullptr;
    }
    return clip;
}

void CQvfxClip::Delete(CQvfxClip* clip) {
    if (!clip) return;
    clip->ReleaseImage();
    // An instance's clip borrows its texts from the descriptor's clip.
    if (!clip->instanceFlag) {
        for (wchar_t** text : {&clip->name, &clip->label, &clip->shortLabel, &clip->longLabel})
            QvfxFreeString(text);
    }
    if (clip->propertySet) clip->propertySet->Destroy();
    delete clip;
}

CQvfxClip* CQvfxClip::CopyFrom(CQvfxPlugIn* instance, const CQvfxClip* source) {
    if (!source) return nullptr;
    auto* clip = new (std::nothrow) CQvfxClip();
    if (!clip) return nullptr;
    clip->owner = instance;
    clip->instanceFlag = 1;
    clip->name = source->name;
    clip->label = source->label;
    clip->shortLabel = source->shortLabel;
    clip->longLabel = source->longLabel;
    clip->fieldExtraction = source->fieldExtraction;
    clip->isInput = source->isInput;
    clip->flags = source->flags & ~QVFX_CLIP_CONNECTED;
    clip->components = source->components;
    clip->frameRate = source->frameRate;
    clip->propertySet = new (std::nothrow) CQvfxPropertySetClip(clip);
    if (!clip->propertySet) {
        Delete(clip);
        return nullptr;
    }
    if (source->propertySet) clip->propertySet->traceLog = source->propertySet->traceLog;
    return clip;
}

HRESULT CQvfxClip::AttachImage(const QvfxRenderFrame& frame, int64_t time, int field, int view, bool bgraAccepted) {
    ReleaseImage();
    CQvfxImage* image = CQvfxImage::Create(this, frame, time, field, view, !bgraAccepted);
    if (!image) return E_OUTOFMEMORY;
    currentImage = image;
    currentKind = 1;
    this->image.present = 1;
    this->image.pixelType = image->pixelType;
    this->image.pixelAspect = image->pixelAspect;
    return S_OK;
}

void CQvfxClip::ReleaseImage() {
    CQvfxImage::Destroy(CurrentImage());
    currentImage = nullptr;
    currentKind = 0;
    image.present = 0;
}
