#include "qvfxengine/qvfxclip.h"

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
    // An instance's clip borrows its texts from the descriptor's clip.
    if (!clip->instanceFlag) {
        for (wchar_t** text : {&clip->name, &clip->label, &clip->shortLabel, &clip->longLabel})
            QvfxFreeString(text);
    }
    if (clip->propertySet) clip->propertySet->Destroy();
    delete clip;
}
