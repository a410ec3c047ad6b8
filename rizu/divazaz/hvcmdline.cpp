#include "rizu/divazaz/hvcmdline.h"
#include "rizu/divazaz/hvexec.h"
#include "rizu/divazaz/hvframewnd.h"

#include "rizu/hvstring.h"

#include "hvcore/hvresult.h"
#include "hvcore/hvtheme.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

struct BlockHead {
    uint32_t size; // bytes of the text with its terminator
    int32_t result;
};
static_assert(sizeof(BlockHead) == 8, "the block head is 8 bytes");

constexpr DWORD kProcessRights =
    PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_LIMITED_INFORMATION;

// Only another start of this very program may hand a command line over: the sender's image is ours.
bool SenderIsThisProgram(HANDLE process) {
    wchar_t mine[MAX_PATH], theirs[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, mine, MAX_PATH);
    DWORD size = MAX_PATH;
    if (n == 0 || n >= MAX_PATH || !QueryFullProcessImageNameW(process, 0, theirs, &size)) return false;
    return lstrcmpiW(mine, theirs) == 0;
}

} // namespace

// ---- Handlers ----

HRESULT CHvCommandLineHandler::Parse(const wchar_t* commandLine, DWORD flags) {
    const CHvString text(commandLine ? commandLine : L"");
    int position = 0, end = 0;
    if (!(flags & HVCLH_F_NOPROGRAM)) {
        if (!text.NextToken(position, end) || end <= position) return HV_S_NOTHINGDONE;
        position = end;
    }
    while (position < text.GetLength() && text[position] == L' ') ++position;
    if (position >= text.GetLength()) return HV_S_NOTHINGDONE;
    HRESULT hr = Begin(flags);
    while (SUCCEEDED(hr)) {
        if (!text.NextToken(position, end) || end <= position) break;
        const CHvString token = text.Mid(position, end - position);
        position = end;
        if (token[0] == L'/' || token[0] == L'-')
            hr = OnOption(static_cast<const wchar_t*>(token) + 1, flags);
        else
            hr = OnArgument(token, flags);
    }
    return End(hr, flags);
}

HRESULT CHvCommandLineHandler::Process(const wchar_t* text, DWORD flags, void* context) {
    m_pContext = context;
    if (!text) {
        text = GetCommandLineW();
        flags |= HVCLH_F_PROCESS;
    }
    const CHvString copy(text);
    HRESULT hr = Parse(copy, flags);
    m_pContext = nullptr;
    return hr;
}

HRESULT CHvAppSingleInstanceCLH::OnOption(const wchar_t* name, DWORD) {
    if (!name || !name[0]) return S_OK;
    if (towupper(name[0]) != L'I') return S_OK;
    wchar_t frameClass[260];
    if (FAILED(HvApp_GetFrameClassName(frameClass))) return S_OK;
    HWND frame = FindWindowW(frameClass, nullptr);
    if (!frame) return S_OK;
    if (IsIconic(frame)) ShowWindow(frame, SW_RESTORE);
    SetForegroundWindow(frame);
    LRESULT answer = 0;
    HRESULT written = S_OK;
    HvCommandLine_Send(frame, GetCommandLineW(), HVCLH_E_PENDING, INFINITE, &answer, &written);
    return HVCLH_E_HANDEDOVER;
}

void HvWindow_BringToFront(HWND window) {
    if (!window) return;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    if (HvOSVersionOK(6, 0)) {
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    SetForegroundWindow(window);
}

// ---- The hand-over ----

HRESULT HvCommandLine_Send(HWND frame, const wchar_t* commandLine, HRESULT preset, DWORD timeoutMs,
                           LRESULT* answer, HRESULT* written) {
    if (answer) *answer = 0;
    if (written) *written = preset;
    if (!commandLine) commandLine = L"";
    const size_t chars = std::wcslen(commandLine);
    if (chars >= HVCLH_MAX_TEXT) return E_INVALIDARG;
    const size_t textBytes = (chars + 1) * sizeof(wchar_t);
    std::vector<unsigned char> block;
    try {
        block.resize(sizeof(BlockHead) + textBytes);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    auto* head = reinterpret_cast<BlockHead*>(block.data());
    head->size = static_cast<uint32_t>(textBytes);
    head->result = preset;
    std::memcpy(block.data() + sizeof(BlockHead), commandLine, textBytes);
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(frame, WM_FW_COMMANDLINE, GetCurrentProcessId(), reinterpret_cast<LPARAM>(block.data()),
                            SMTO_NORMAL | SMTO_ABORTIFHUNG, timeoutMs, &result)) {
        if (answer) *answer = static_cast<LRESULT>(result);
    }
    if (written) *written = head->result;
    return S_OK;
}

HRESULT HvCommandLine_Receive(DWORD senderProcessId, LPARAM blockAddress, bool accept,
                              PFNHVCOMMANDLINERECEIVED handle, void* context) {
    HANDLE process = OpenProcess(kProcessRights, FALSE, senderProcessId);
    if (!process) return HRESULT_FROM_WIN32(GetLastError());
    HRESULT hr = HV_S_NOTHINGDONE;
    BlockHead head = {};
    SIZE_T got = 0;
    const auto* address = reinterpret_cast<const unsigned char*>(blockAddress);
    if (accept && SenderIsThisProgram(process) &&
        ReadProcessMemory(process, address, &head, sizeof head, &got) && got == sizeof head) {
        if (head.size > 0) {
            // A size no command line has, or an odd one, is not a block of ours.
            if (head.size > (HVCLH_MAX_TEXT + 1) * sizeof(wchar_t) || head.size % sizeof(wchar_t)) {
                CloseHandle(process);
                return E_INVALIDARG;
            }
            std::vector<wchar_t> text(head.size / sizeof(wchar_t) + 1, 0);
            if (ReadProcessMemory(process, address + sizeof head, text.data(), head.size, &got)) {
                text[got / sizeof(wchar_t)] = 0;
                hr = handle ? handle(text.data(), context) : S_OK;
            } else {
                hr = HV_E_READ;
            }
        }
        const int32_t result = hr;
        WriteProcessMemory(process, const_cast<unsigned char*>(address) + offsetof(BlockHead, result), &result,
                           sizeof result, &got);
    }
    CloseHandle(process);
    return hr;
}
