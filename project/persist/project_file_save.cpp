#include "project/persist/project_file_save.h"

#include "project/persist/project_file.h"

#include "hvcore/hverror.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

constexpr UINT kStringOverwriteOlderFormat = 16061;
constexpr wchar_t kTempPrefix[] = L"saveprj";
constexpr size_t kTempPrefixLength = 7;

std::wstring FolderOf(const wchar_t* path) {
    std::wstring folder(path);
    size_t cut = folder.find_last_of(L"\\/");
    folder.resize(cut == std::wstring::npos ? 0 : cut + 1);
    return folder;
}

// Puts the finished file in the target's place. A rename within one volume replaces the target in one step;
// across volumes the file is first copied beside the target, so that the target is only replaced by a
// complete copy.
HRESULT MoveOver(const wchar_t* from, const wchar_t* target) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (MoveFileExW(from, target, flags)) return S_OK;
    if (GetLastError() != ERROR_NOT_SAME_DEVICE) return HV_E_CREATEFILE;
    wchar_t beside[MAX_PATH];
    if (FAILED(HvCreateTempFileAndName((FolderOf(target) + kTempPrefix).c_str(), nullptr, beside, MAX_PATH)))
        return HV_E_CREATEFILE;
    HRESULT hr = HV_E_CREATEFILE;
    if (CopyFileW(from, beside, FALSE) && MoveFileExW(beside, target, flags)) hr = S_OK;
    if (FAILED(hr)) DeleteFileW(beside);
    DeleteFileW(from);
    return hr;
}

// The names HvCreateTempFileAndName gives this prefix: the prefix and eight hexadecimal digits.
bool IsTempName(const wchar_t* name) {
    if (std::wcslen(name) != kTempPrefixLength + 8 || _wcsnicmp(name, kTempPrefix, kTempPrefixLength) != 0)
        return false;
    for (const wchar_t* c = name + kTempPrefixLength; *c; ++c)
        if (!std::iswxdigit(*c)) return false;
    return true;
}

} // namespace

HRESULT ProjectFile_DeleteStaleTempFiles(const wchar_t* folder) {
    if (!folder || !folder[0]) return E_INVALIDARG;
    std::wstring where(folder);
    if (where.back() != L'\\' && where.back() != L'/') where += L'\\';
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((where + kTempPrefix + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES ? S_OK : HV_HRESULT_FROM_WIN32(e);
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTempName(found.cFileName))
            DeleteFileW((where + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return S_OK;
}

HRESULT ProjectFile_PrepareSave(HWND owner, const wchar_t* target) {
    if (!target) return E_INVALIDARG;
    HANDLE file = CreateFileW(target, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return S_OK;
    int older = ProjectFile_IsCurrentFormat(file);
    CloseHandle(file);
    if (!older) return S_OK;
    if (!HvErrorHandler_IsInteractive()) return HV_E_CANCELLED;
    wchar_t text[1024], caption[128];
    HvPrintF(text, 1024, HvGetString(HvLang_GetCurrent(), kStringOverwriteOlderFormat));
    HvPrintF(caption, 128, L"$(AppName)");
    int answer = MessageBoxW(owner, text, caption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    return answer == IDYES ? S_OK : HV_E_CANCELLED;
}

HRESULT ProjectFile_SaveToTempAndMove(const wchar_t* target, HVPROJECT* project, int mode, HvTask* task) {
    if (!target || !target[0] || !project) return E_INVALIDARG;
    wchar_t folder[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n >= MAX_PATH) return HV_E_CREATEFILE;
    wchar_t temp[MAX_PATH];
    if (FAILED(HvCreateTempFileAndName((std::wstring(folder) + kTempPrefix).c_str(), nullptr, temp, MAX_PATH)))
        return HV_E_CREATEFILE;
    HANDLE file = CreateFileW(temp, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(temp);
        return HV_E_CREATEFILE;
    }
    IHvFileStream* stream = new IHvFileStream(file);
    HRESULT hr = stream ? ProjectFile_Write(file, stream, project, mode, task) : E_OUTOFMEMORY;
    if (SUCCEEDED(hr) && !FlushFileBuffers(file)) hr = HV_E_WRITE;
    if (stream) stream->Release();
    CloseHandle(file);
    if (SUCCEEDED(hr)) {
        HRESULT moved = MoveOver(temp, target);
        if (FAILED(moved)) hr = moved;
    }
    // Whatever happened, nothing of this save stays behind in the temporary folder.
    DeleteFileW(temp);
    return hr;
}
