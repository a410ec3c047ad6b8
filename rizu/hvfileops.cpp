// File-system operations on paths: existence, free space, moving, temporary files, folder trees, deletion,
// copying with progress and memory mapping.
#include "rizu/hvfile.h"

#include "hvcore/hverror.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvresult.h"
#include "rizu/hvcritsec.h"
#include "rizu/hvfilereplace.h"
#include "rizu/hvprogress.h"

#include <mmsystem.h>

#include <cwchar>

namespace {

constexpr DWORD kCopyChunk = 131072;

// The two functions that borrow the process's current folder take turns.
CHvCriticalSection& CurrentFolderLock() {
    static CHvCriticalSection lock;
    return lock;
}

bool FolderExistsLocked(const wchar_t* path) {
    wchar_t previous[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, previous);
    bool exists = SetCurrentDirectoryW(path) != FALSE;
    if (exists && n > 0 && n < MAX_PATH) SetCurrentDirectoryW(previous);
    return exists;
}

bool MakeFolder(const wchar_t* path, SECURITY_ATTRIBUTES* security) {
    return FolderExistsLocked(path) || CreateDirectoryW(path, security);
}

CHvString WithBackslash(const wchar_t* folder) {
    CHvString text(folder ? folder : L"");
    if (!text.IsEmpty() && text[text.GetLength() - 1] != L'\\') text += L'\\';
    return text;
}

HRESULT Win32Result(DWORD error) {
    return error ? HV_HRESULT_FROM_WIN32(error) : E_FAIL;
}

// The calling thread's last system error as a failure (never a success, even when the system left none).
HRESULT SystemFailure() {
    DWORD error = GetLastError();
    return error ? HvErrorHandler_TranslateWin32Error(error) : E_FAIL;
}

} // namespace

bool HvFile_Exists(const wchar_t* pattern) {
    if (!pattern || !*pattern) return false;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    return true;
}

bool HvFile_FindFirstName(const wchar_t* pattern, CHvString& name) {
    name.Empty();
    if (!pattern || !*pattern) return false;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    FindClose(find);
    name = found.cFileName;
    return true;
}

bool HvFile_FolderExists(const wchar_t* path) {
    if (!path || !*path) return false;
    CHvCriticalSectionLock lock(&CurrentFolderLock());
    return FolderExistsLocked(path);
}

uint64_t HvFile_GetSizeByName(const wchar_t* path) {
    return HvGetFileSizeByName(path);
}

bool HvFile_GetDiskFreeSpace(const wchar_t* root, uint64_t* freeBytes, uint64_t* totalBytes,
                             uint64_t* freeBytes2) {
    if (freeBytes) *freeBytes = 0;
    if (totalBytes) *totalBytes = 0;
    if (freeBytes2) *freeBytes2 = 0;
    wchar_t drive[4] = {0, L':', L'\\', 0};
    const wchar_t* volume = nullptr;
    if (root && root[0]) {
        drive[0] = root[0];
        volume = drive;
    }
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceW(volume, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return false;
    uint64_t cluster = uint64_t(bytesPerSector) * sectorsPerCluster;
    if (freeBytes) *freeBytes = cluster * freeClusters;
    if (totalBytes) *totalBytes = cluster * totalClusters;
    if (freeBytes2) *freeBytes2 = cluster * freeClusters;
    return true;
}

HRESULT HvFile_GetModuleFolder(HMODULE module, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return E_INVALIDARG;
    wchar_t name[MAX_PATH];
    HRESULT hr = HvGetModuleFileName(module, name, MAX_PATH);
    if (FAILED(hr)) {
        buffer[0] = 0;
        return hr;
    }
    return HvGetPathNameFromFilePath(name, buffer, size);
}

bool HvFile_Move(const wchar_t* from, const wchar_t* to, DWORD flags) {
    if (!from || !to) return false;
    // Replacing goes through one system call, so that a failed move never costs the old target.
    DWORD moveFlags = (flags & HVFILE_MOVE_REPLACE) ? MOVEFILE_REPLACE_EXISTING : 0;
    if (MoveFileExW(from, to, moveFlags)) return true;
    if (GetLastError() != ERROR_NOT_SAME_DEVICE || !(flags & HVFILE_MOVE_COPYACROSS)) return false;
    if (flags & HVFILE_MOVE_REPLACE) return HvFile_CopyReplacing(from, to);
    return CopyFileW(from, to, TRUE) != FALSE;
}

HRESULT HvFile_CreateTempFile(const wchar_t* folder, const wchar_t* prefix, uint16_t number,
                              const wchar_t* ext, CHvString& name) {
    uint16_t n = number ? number : static_cast<uint16_t>(timeGetTime() & 0xFFFF);
    CHvString base = WithBackslash(folder);
    for (int tries = 0; tries < 0x10000; ++tries, ++n) {
        name.Format(-1, L"%s%s%.4x.%s", base.GetString(), prefix ? prefix : L"", unsigned(n),
                    ext ? ext : L"");
        if (name.GetLength() >= MAX_PATH) return HV_E_PATHTOOLONG;
        HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return S_OK;
        }
        DWORD e = GetLastError();
        if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return E_ACCESSDENIED;
    }
    return HV_HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
}

bool HvFile_CreateFolderTree(const wchar_t* path, SECURITY_ATTRIBUTES* security) {
    if (!path || !*path) return false;
    CHvCriticalSectionLock lock(&CurrentFolderLock());
    CHvString rest(path), prefix;
    if (rest.GetLength() > 2 && rest[0] == L'\\' && rest[1] == L'\\') {
        int server = rest.Find(L'\\', 2);
        if (server < 0) return false;
        prefix = rest.Left(server + 1);
        rest = rest.MidFrom(server + 1);
    }
    for (;;) {
        int at = rest.Find(L'\\');
        if (at < 0) {
            CHvString full = prefix + rest;
            return MakeFolder(full, security);
        }
        prefix += rest.Left(at + 1);
        rest = rest.MidFrom(at + 1);
        // A drive ("C:\") or a UNC share exists or it does not; only what lies below is created.
        if (!MakeFolder(prefix, security)) return false;
    }
}

int HvFile_DeleteFiles(const wchar_t* folder, const wchar_t* pattern) {
    CHvString base = WithBackslash(folder);
    CHvString search = base + (pattern ? pattern : L"");
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(search, &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int deleted = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (DeleteFileW(base + found.cFileName)) ++deleted;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return deleted;
}

int HvFile_DeleteMatching(const wchar_t* path) {
    CHvString folder, name;
    if (!path || FAILED(HvFile_SplitPath(CHvString(path), &folder, &name))) return 0;
    return HvFile_DeleteFiles(folder, name);
}

void HvFile_DeleteTree(const wchar_t* folder) {
    if (!folder || !*folder) return;
    CHvString base = WithBackslash(folder);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(base + L"*.*", &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!wcscmp(found.cFileName, L".") || !wcscmp(found.cFileName, L"..")) continue;
            CHvString child = base + found.cFileName;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                HvFile_DeleteTree(child);
            else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(child);
            else
                DeleteFileW(child);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(folder);
}

namespace {

// The copy loop of HvFile_CopyWithProgress into an open target.
HRESULT CopyContents(HANDLE source, HANDLE target, uint64_t size, IHvProgress* progress) {
    void* buffer = GlobalAlloc(GMEM_FIXED, kCopyChunk);
    if (!buffer) return E_OUTOFMEMORY;
    HRESULT hr = S_OK;
    uint64_t total = 0;
    while (SUCCEEDED(hr) && total < size) {
        DWORD read = 0;
        if (!HvReadFile(source, buffer, kCopyChunk, &read, nullptr)) {
            hr = HV_E_READ;
            break;
        }
        if (read == 0) break;
        DWORD written = 0;
        if (!WriteFile(target, buffer, read, &written, nullptr) || written != read) {
            hr = HV_E_WRITE;
            break;
        }
        total += read;
        if (progress) {
            progress->SetPos(size ? total * 100 / size : 100);
            if (progress->IsCancelled() == HV_E_CANCELLED) hr = HV_E_CANCELLED;
        }
    }
    GlobalFree(buffer);
    return hr;
}

} // namespace

HRESULT HvFile_CopyWithProgress(const wchar_t* from, const wchar_t* to, bool failIfExists,
                                IHvProgress* progress) {
    if (!from || !to) return E_POINTER;
    HANDLE source = CreateFileW(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (source == INVALID_HANDLE_VALUE) return SystemFailure();
    FILETIME created, accessed, written;
    LARGE_INTEGER size{};
    if (!GetFileTime(source, &created, &accessed, &written) || !GetFileSizeEx(source, &size)) {
        HRESULT hr = SystemFailure();
        CloseHandle(source);
        return hr;
    }
    // A new target is written in place; an existing one is replaced only by a complete copy.
    CHvString temp;
    const wchar_t* writeTo = to;
    if (!failIfExists && HvDoesFileExist(to)) {
        HRESULT hr = HvFile_CreateSiblingTemp(to, temp);
        if (FAILED(hr)) {
            CloseHandle(source);
            return hr;
        }
        writeTo = temp;
    }
    HANDLE target = CreateFileW(writeTo, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
        HRESULT hr = SystemFailure();
        if (!temp.IsEmpty()) DeleteFileW(temp);
        CloseHandle(source);
        return hr;
    }
    HRESULT hr = CopyContents(source, target, static_cast<uint64_t>(size.QuadPart), progress);
    if (SUCCEEDED(hr) && !SetFileTime(target, &created, &accessed, &written)) hr = SystemFailure();
    if (!CloseHandle(target) && SUCCEEDED(hr)) hr = HV_E_WRITE;
    if (FAILED(hr))
        DeleteFileW(writeTo);
    else if (!temp.IsEmpty())
        hr = HvFile_ReplaceWithTemp(temp, to);
    CloseHandle(source);
    return hr;
}

bool HvFile_MapFile(HvFileMapping& mapping, bool write, const wchar_t* name, const wchar_t* mappingName,
                    uint64_t size) {
    HANDLE file = INVALID_HANDLE_VALUE;
    if (name) {
        file = write ? CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr)
                     : CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
    } else if (size == 0) {
        return false; // a block of the paging file needs a size
    }
    uint64_t mappedSize = size;
    if (mappedSize == 0) {
        LARGE_INTEGER fileSize{};
        if (!GetFileSizeEx(file, &fileSize)) {
            CloseHandle(file);
            return false;
        }
        mappedSize = static_cast<uint64_t>(fileSize.QuadPart);
    }
    HANDLE section =
        CreateFileMappingW(file, nullptr, write ? PAGE_READWRITE : PAGE_READONLY,
                           static_cast<DWORD>(size >> 32), static_cast<DWORD>(size), mappingName);
    void* view = section ? MapViewOfFile(section, write ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (section) CloseHandle(section);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!view) return false;
    mapping.Unmap();
    mapping.m_pBase = view;
    mapping.m_nSize = mappedSize;
    return true;
}

// ---- Replacing files

HRESULT HvFile_CreateSiblingTemp(const wchar_t* target, CHvString& temp) {
    CHvString folder;
    if (FAILED(HvFile_GetFolder(CHvString(target), folder))) {
        // A bare name lives in the current folder.
        folder = L".\\";
    }
    return HvFile_CreateTempFile(folder, L"~hv", 0, L"tmp", temp);
}

HRESULT HvFile_ReplaceWithTemp(const wchar_t* temp, const wchar_t* target) {
    if (MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return S_OK;
    HRESULT hr = Win32Result(GetLastError());
    DeleteFileW(temp);
    return hr;
}

bool HvFile_CopyReplacing(const wchar_t* from, const wchar_t* to) {
    if (!from || !to) return false;
    CHvString temp;
    if (FAILED(HvFile_CreateSiblingTemp(to, temp))) return false;
    if (!CopyFileW(from, temp, FALSE)) {
        DeleteFileW(temp);
        return false;
    }
    return SUCCEEDED(HvFile_ReplaceWithTemp(temp, to));
}
