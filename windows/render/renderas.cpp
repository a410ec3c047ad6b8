#include "windows/render/renderas.h"

#include "hvcore/hverror.h"
#include "hvcore/hvrender.h"
#include "project/projectaccess.h"
#include "windows/render/renderjob.h"

#include <commdlg.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct FileType {
    std::wstring name, pattern, extension;
};

std::vector<FileType> FileTypes(uint32_t projectStreams) {
    std::vector<FileType> out;
    for (int i = 0; i < HvFio_GetRenderFileClassCount(); ++i) {
        IHvRenderFileClass* cls = nullptr;
        if (FAILED(HvFio_GetRenderFileClassByIndex(i, &cls))) continue;
        uint32_t flags = 0;
        cls->GetFlags(&flags);
        wchar_t name[128] = {}, extensions[64] = {}, ext[16] = {};
        cls->GetName(name, 128);
        cls->GetExtensions(extensions, 64);
        HvFio_GetDefaultRendererExtension(cls, ext, 16);
        cls->Release();
        // A class that writes none of the project's kinds of streams would write an empty file.
        if (!(flags & projectStreams)) continue;
        std::wstring pattern;
        for (const wchar_t* p = extensions; *p;) {
            const wchar_t* end = std::wcschr(p, L';');
            const size_t n = end ? size_t(end - p) : std::wcslen(p);
            if (!pattern.empty()) pattern += L";";
            pattern += L"*." + std::wstring(p, n);
            if (!end) break;
            p = end + 1;
        }
        out.push_back({name, pattern, ext});
    }
    return out;
}

} // namespace

HRESULT RenderAs_RenderTo(HVPROJECT* project, const wchar_t* path) {
    if (!project || !path || !*path) return E_INVALIDARG;
    HRESULT hr = Render_CheckTarget(project, path);
    if (FAILED(hr)) return hr;
    RenderArgs args{};
    std::wcsncpy(args.targetPath, path, 259);
    hr = RenderArgs_Init(project, &args, 0);
    if (hr == RENDER_S_NOTHING) return RENDER_E_NOFILES;
    if (FAILED(hr)) return hr;
    hr = HvFio_FindRenderFileClass(L"", path, &args.rendererClass);
    if (SUCCEEDED(hr)) hr = RenderTemplate_MakeProjectDefault(&args.templ, args.rendererClass, &args);
    if (SUCCEEDED(hr)) {
        args.templateStreamFlags = (args.templ->cAudioStreams ? RENDERARGS_AUDIO : 0u) |
                                   (args.templ->cVideoStreams ? RENDERARGS_VIDEO : 0u);
        hr = Render_RunWithArgs(project, &args);
    }
    RenderArgs_Release(&args);
    return hr;
}

HRESULT RenderAs_Run(HWND owner, HVPROJECT* project) {
    if (!project) return E_UNEXPECTED;
    RenderArgs probe{};
    const HRESULT detected = RenderArgs_Init(project, &probe, 0);
    RenderArgs_Release(&probe);
    if (FAILED(detected)) return detected;
    const uint32_t streams = detected == RENDER_S_NOTHING ? 0u : probe.streamFlags;
    if (!streams) {
        HvErrorHandler_MsgBox(owner, MB_ICONINFORMATION, 0, RENDER_E_NOFILES, nullptr, 0);
        return RENDER_E_NOFILES;
    }
    const std::vector<FileType> types = FileTypes(streams);
    std::wstring filter;
    for (const FileType& t : types) filter += t.name + L" (" + t.pattern + L")" + L'\0' + t.pattern + L'\0';
    filter += L'\0';
    wchar_t path[MAX_PATH] = L"";
    // The project's own name is the first suggestion.
    if (const wchar_t* projectPath = Project_GetFilePath(project); projectPath && *projectPath && !Project_IsUntitled(project)) {
        const wchar_t* slash = std::wcsrchr(projectPath, L'\\');
        std::wcsncpy(path, slash ? slash + 1 : projectPath, MAX_PATH - 1);
        if (wchar_t* dot = std::wcsrchr(path, L'.')) *dot = 0;
    }
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = types.empty() ? nullptr : types.front().extension.c_str() + 1;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&ofn)) return S_FALSE;
    std::wstring target = path;
    // A name without a type of its own takes the chosen type's extension.
    IHvRenderFileClass* byName = nullptr;
    if (FAILED(HvFio_FindRenderFileClass(L"", path, &byName)) && ofn.nFilterIndex >= 1 &&
        ofn.nFilterIndex <= types.size())
        target += types[ofn.nFilterIndex - 1].extension;
    if (byName) byName->Release();
    const HRESULT hr = RenderAs_RenderTo(project, target.c_str());
    if (FAILED(hr)) HvErrorHandler_MsgBox(owner, MB_ICONWARNING, 0, hr, target.c_str(), 0);
    return hr;
}
