#include "rizu/divazaz/hvcmdsetauto.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hvprogressobj.h"
#include "rizu/hvthread.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <new>

namespace {

HWND ProgressWindow() {
    CHvApp* app = HvGetApp();
    return app ? app->GetMainWnd() : nullptr;
}

} // namespace

// ---- Threaded command info ----

CHvThreadedCommandInfo::CHvThreadedCommandInfo() : CHvThdEvent(HVCMD_EVENT_THREADED, nullptr), m_entry{} {
    m_hwnd = ProgressWindow();
    m_data = m_hwnd;
    HvCommandResult_Init(&m_result);
}

CHvThreadedCommandInfo::~CHvThreadedCommandInfo() {
    if (m_result.pReporter) HvMem_Free(m_result.pReporter);
}

// ---- Worker ----

CHvCmdSetWorkerThread::CHvCmdSetWorkerThread(CHvThreadEventQueueBase* replyQueue) : m_reply(replyQueue) {}

CHvCmdSetWorkerThread::~CHvCmdSetWorkerThread() {
    Stop();
    if (m_done) CloseHandle(m_done);
}

HRESULT CHvCmdSetWorkerThread::CreateDoneEvent() {
    if (!m_done) m_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return m_done ? S_OK : HV_E_THREADCREATE;
}

CHvThreadedCommandInfo* CHvCmdSetWorkerThread::GetRunning() {
    CHvCriticalSectionLock lock(&m_lock);
    return m_running;
}

void CHvCmdSetWorkerThread::SetRunning(CHvThreadedCommandInfo* info) {
    CHvCriticalSectionLock lock(&m_lock);
    m_running = info;
}

HRESULT CHvCmdSetWorkerThread::HandleEvent(CHvThdEvent* event) {
    if (!event || event->GetCode() != HVCMD_EVENT_THREADED) return S_OK;
    auto* info = static_cast<CHvThreadedCommandInfo*>(event);
    SetCancel(0);
    SetRunning(info);
    // The command's percentage goes to the main window, which hands it back to the command.
    auto* progress = new (std::nothrow) CHvStageProgress(info->m_hwnd, 1, WM_HVCMD_THREADPROGRESS, CancelWord(), 0);
    HRESULT hr = E_OUTOFMEMORY;
    if (progress) {
        progress->AddRef();
        progress->SetRange(100);
        hr = info->m_entry.pCommand ? info->m_entry.pCommand->ExecuteThreaded(info, progress) : E_UNEXPECTED;
        if (progress->IsCancelled() == HV_E_CANCELLED) hr = HV_E_CANCELLED;
    }
    CHvApp* app = HvGetApp();
    if (CHvExceptionObserver* observer = app ? app->GetExceptionObserver() : nullptr)
        observer->OnCommandEnd(info->m_entry.row.pszName ? info->m_entry.row.pszName : L"", L"", hr);
    info->m_hr = hr;
    if (progress) progress->Release();
    SetRunning(nullptr);
    if (m_done) SetEvent(m_done);
    if (!m_reply.Get() || FAILED(m_reply->Post(info))) return S_FALSE; // the event thread deletes it
    HvThread_PostMessageWait(info->m_hwnd, WM_HVCMD_THREADDONE, 0, 0, INFINITE);
    return HVEVENT_KEEP;
}

// ---- The command set's side ----

HRESULT CHvCommandSet::RunThreaded(HvCommandEntry* entry, CHvCommandAppState* state, CHvCommandData* data,
                                   CHvCommandUpdateInfo* update) {
    if (!m_pWorker) return E_UNEXPECTED;
    CHvThreadedCommandInfo* info = nullptr;
    HRESULT hr = entry->pCommand->CreateThreadedInfo(state, data, update, &info);
    if (FAILED(hr)) return hr;
    if (!info) return E_UNEXPECTED;
    entry->pCommand->OnThreadedProgress(info, 0);
    ResetEvent(m_pWorker->GetDoneEvent());
    info->m_entry = *entry;
    hr = m_pWorker->PostEvent(info);
    if (FAILED(hr)) {
        delete info;
        return hr;
    }
    return entry->pCommand->WaitThreaded(info, m_pWorker->GetDoneEvent());
}

bool CHvCommandSet::CancelThreaded(int request) {
    if (!m_pWorker) return true;
    bool may = true;
    {
        CHvCriticalSectionLock lock(&m_pWorker->GetLock());
        CHvThreadedCommandInfo* running = m_pWorker->GetRunning();
        if (running && running->m_entry.pCommand) may = running->m_entry.pCommand->CanCancel(request);
    }
    if (!may) return false;
    if (request) m_pWorker->SetCancel(1);
    return true;
}

CHvThreadedCommandInfo* CHvCommandSet::GetRunningInfo() {
    return m_pWorker ? m_pWorker->GetRunning() : nullptr;
}

HRESULT CHvCommandSet::WaitForWorkerIdle(DWORD milliseconds) {
    return m_pWorker ? m_pWorker->WaitForIdle(milliseconds) : S_OK;
}

bool CHvCommandSet::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_HVCMD_THREADDONE: {
            CHvThdEvent* event = nullptr;
            if (m_pQueue && SUCCEEDED(m_pQueue->Take(&event, HVCMD_EVENT_THREADED, window))) {
                auto* info = static_cast<CHvThreadedCommandInfo*>(event);
                const bool cancelled = info->m_hr == HV_E_CANCELLED;
                if (info->m_entry.pCommand) {
                    if (SUCCEEDED(info->m_hr)) info->m_entry.pCommand->OnThreadedProgress(info, 100);
                    info->m_entry.pCommand->OnThreadedDone(info, cancelled);
                }
                if (!cancelled) ReportResult(info->m_entry.row.nId, &info->m_result, info->m_hr, HVCMD_REPORT_ENTRY);
                delete info;
            }
            break;
        }
        case WM_HVCMD_THREADPROGRESS:
            if (m_pWorker) {
                CHvCriticalSectionLock lock(&m_pWorker->GetLock());
                CHvThreadedCommandInfo* running = m_pWorker->GetRunning();
                if (running && running->m_entry.pCommand)
                    running->m_entry.pCommand->OnThreadedProgress(running, static_cast<int>(lParam));
            }
            break;
        case WM_HVCMD_POSTED: {
            auto* seed = reinterpret_cast<HvCommandStateSeed*>(lParam);
            ExecuteCommand(static_cast<int>(wParam & 0xFFFF), nullptr, HVCMD_MODE_MENU, nullptr, seed);
            if (seed) HvMem_Free(seed);
            break;
        }
        default:
            return false;
    }
    if (result) *result = 0;
    return true;
}

HRESULT CHvCommandSet::GetDispatch(IDispatch** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_pDispatch) {
        m_pDispatch = new (std::nothrow) CHvCommandSetDispatch(this);
        if (!m_pDispatch) return E_OUTOFMEMORY;
        m_pDispatch->AddRef();
    }
    return m_pDispatch->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

// ---- Automation ----

CHvCommandSetDispatch::CHvCommandSetDispatch(CHvCommandSet* set) : m_set(set) {}

HRESULT CHvCommandSetDispatch::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CHvCommandSetDispatch::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

ULONG CHvCommandSetDispatch::Release() {
    const LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

HRESULT CHvCommandSetDispatch::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CHvCommandSetDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT CHvCommandSetDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    for (UINT i = 0; i < count; ++i) {
        CHvCriticalSectionLock lock(&m_lock);
        if (!m_set) return E_FAIL;
        ids[i] = DISPID_UNKNOWN;
        for (int e = 0; e < m_set->GetCommandCount(); ++e) {
            const HvCommandEntry* entry = m_set->GetEntry(e);
            if (names[i] && entry->row.pszName && std::wcscmp(entry->row.pszName, names[i]) == 0) {
                ids[i] = entry->row.nId;
                break;
            }
        }
    }
    return S_OK;
}

namespace {

// A variant's integer value when it holds a 16- or 32-bit integer.
bool IntegerOf(const VARIANT& v, int32_t* out) {
    switch (V_VT(&v) & 0xFF) {
        case VT_I2:
            *out = V_I2(&v);
            return true;
        case VT_I4:
            *out = V_I4(&v);
            return true;
        case VT_INT:
            *out = V_INT(&v);
            return true;
        default:
            return false;
    }
}

HRESULT WriteParam(CHvType* param, const VARIANT& v) {
    HVTYPEDESCRIPTION d = {};
    HRESULT hr = param->GetDescription(&d);
    if (FAILED(hr)) return hr;
    const VARTYPE type = V_VT(&v) & 0xFF;
    if (IsEqualGUID(d.kind, HVTYPE_KIND_STRING)) {
        if (type != VT_BSTR) return E_INVALIDARG;
        BSTR copy = V_BSTR(&v) ? SysAllocString(V_BSTR(&v)) : nullptr;
        if (V_BSTR(&v) && !copy) return E_OUTOFMEMORY;
        hr = param->SetValue(copy, copy ? static_cast<int>(SysStringByteLen(copy)) : 0, 0);
        SysFreeString(copy);
        return hr;
    }
    if (IsEqualGUID(d.kind, HVTYPE_KIND_BOOL)) {
        int32_t value = 0;
        if (type == VT_BOOL)
            value = V_BOOL(&v) ? 1 : 0;
        else if (IntegerOf(v, &value))
            value = static_cast<int16_t>(value) ? 1 : 0;
        else
            return E_INVALIDARG;
        return param->SetValue(&value, 4, 0);
    }
    if (IsEqualGUID(d.kind, HVTYPE_KIND_INT32)) {
        int32_t value = 0;
        if (!IntegerOf(v, &value)) return E_INVALIDARG;
        return param->SetValue(&value, 4, 0);
    }
    if (IsEqualGUID(d.kind, HVTYPE_KIND_INT64)) {
        int32_t value = 0;
        if (!IntegerOf(v, &value)) return E_INVALIDARG;
        const int64_t wide = value;
        return param->SetValue(&wide, 8, 0);
    }
    return E_INVALIDARG;
}

} // namespace

HRESULT CHvCommandSetDispatch::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                      UINT*) {
    if (!params) return E_POINTER;
    CHvCommandData* data = nullptr;
    {
        CHvCriticalSectionLock lock(&m_lock);
        if (!m_set) return E_FAIL;
        HRESULT hr = m_set->CreateDataForId(static_cast<int>(id), &data);
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = data->Init();
    const int count = static_cast<int>(params->cArgs);
    if (SUCCEEDED(hr) && data->m_nParams != count) hr = E_INVALIDARG;
    for (int i = 0; SUCCEEDED(hr) && i < count; ++i) {
        CHvType* param = data->GetParam(i);
        hr = param ? WriteParam(param, params->rgvarg[count - i - 1]) : E_INVALIDARG;
    }
    if (SUCCEEDED(hr)) {
        CHvCriticalSectionLock lock(&m_lock);
        HvCommandEntry* entry = nullptr;
        if (!m_set) {
            hr = E_FAIL;
        } else if (SUCCEEDED(hr = m_set->FindById(static_cast<int>(id), &entry))) {
            const HvCommandStateSeed seed = {};
            hr = m_set->ExecuteWithData(entry, data, 0, HVCMD_REPORT_ENTRY, nullptr, &seed);
        }
    }
    delete data;
    return hr;
}

void CHvCommandSetDispatch::Unbind() {
    CHvCriticalSectionLock lock(&m_lock);
    m_set = nullptr;
}
