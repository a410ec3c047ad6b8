#include "qvfxengine/qvfxstartup.h"

#include "qvfxengine/videofxchain.h"

#include "qvfxengine/qvfxengine.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvprintf.h"

#include <new>
#include <vector>

namespace {

CQvfxEngine* g_qvfxStartedEngine = nullptr;

// The preference's text; empty when it is not set.
std::vector<wchar_t> QvfxReadDetailedLogList(HKEY settings) {
    std::vector<wchar_t> text(1, 0);
    if (!settings) return text;
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(settings, QVFX_DETAILED_LOG_PREFERENCE, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        type != REG_SZ || bytes == 0 || bytes > 65536)
        return text;
    text.assign(bytes / sizeof(wchar_t) + 1, 0);
    if (RegQueryValueExW(settings, QVFX_DETAILED_LOG_PREFERENCE, nullptr, &type,
                         reinterpret_cast<BYTE*>(text.data()), &bytes) != ERROR_SUCCESS)
        text.assign(1, 0);
    text.back() = 0;
    return text;
}

// Binaries the engine has never seen are tried by the probe program beside the executable first, so that
// one that crashes or hangs on load never enters this process.
void QvfxSetProbeProgram(CQvfxEngine* engine, const wchar_t* programPath) {
    engine->probeProgram[0] = 0;
    if (!programPath) return;
    wchar_t probe[MAX_PATH];
    lstrcpynW(probe, programPath, MAX_PATH);
    wchar_t* name = const_cast<wchar_t*>(HvGetFileNamePtrW(probe));
    if (!name || name - probe + lstrlenW(QVFX_PROBE_PROGRAM_NAME) >= MAX_PATH) return;
    lstrcpyW(name, QVFX_PROBE_PROGRAM_NAME);
    if (GetFileAttributesW(probe) != INVALID_FILE_ATTRIBUTES) lstrcpynW(engine->probeProgram, probe, MAX_PATH);
}

} // namespace

HRESULT QvfxEngine_Startup(const QvfxStartupInfo* info) {
    if (!info || !info->programPath) return E_INVALIDARG;
    if (g_qvfxStartedEngine) return S_FALSE;
    auto* engine = new (std::nothrow) CQvfxEngine();
    if (!engine) return E_OUTOFMEMORY;
    HRESULT hr = engine->Init();
    if (FAILED(hr)) {
        delete engine;
        return hr;
    }
    engine->uiLcid = info->uiLcid;
    HvLang_GetLangllCC(info->uiLcid, engine->uiLanguageTag, 20);
    HvPrintF(engine->hostLabel, 80, L"$(AppName.Full)");
    const DWORD version = HvKernel_GetVersion();
    engine->hostVersion[0] = static_cast<int32_t>(HIWORD(version));
    engine->hostVersion[1] = static_cast<int32_t>(LOWORD(version));
    engine->SetDetailedLogList(QvfxReadDetailedLogList(info->settings).data());
    QvfxSetProbeProgram(engine, info->programPath);
    hr = engine->DiscoverPlugIns(info->programPath, info->freshScan);
    if (FAILED(hr)) {
        engine->Shutdown();
        delete engine;
        return hr;
    }
    g_qvfxStartedEngine = engine;
    HvVideoFx_InstallServices();
    return S_OK;
}

void QvfxEngine_Shutdown() {
    CQvfxEngine* engine = g_qvfxStartedEngine;
    if (!engine) return;
    g_qvfxStartedEngine = nullptr;
    HvVideoFx_UninstallServices();
    engine->Shutdown();
    delete engine;
}
