// Files, folders and paths: HvFile (an owned Win32 file handle with HRESULT reads, writes and seeks), a
// handle holder, file mappings, and free functions on CHvString paths. The separator is the backslash.
// Operations that replace an existing file write a complete new file beside it first and then swap it in,
// so that a failure never leaves a half-written file under the real name.
#pragma once

#include "rizu/hvstring.h"

#include <windows.h>

#include <cstdint>

struct IHvProgress;

// Header of a record written by HvFile::WriteRecord: the data's byte count, then a tag; the data follows.
struct HVFILERECORDHEADER {
    uint32_t cbData;
    uint32_t tag;
};
static_assert(sizeof(HVFILERECORDHEADER) == 8, "a record header is 8 bytes");

class HvFile {
public:
    HvFile() : m_hFile(INVALID_HANDLE_VALUE) {}
    virtual ~HvFile() { Close(); }
    HvFile(const HvFile&) = delete;
    HvFile& operator=(const HvFile&) = delete;

    // CreateFileW with the arguments; S_OK or the system error as an HRESULT. An open file is closed first.
    HRESULT Open(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                 DWORD disposition, DWORD flags, HANDLE templateFile);
    HRESULT OpenRead(const wchar_t* name);
    HRESULT CreateWrite(const wchar_t* name);
    HRESULT OpenAttributes(const wchar_t* name);
    // Also opens a folder, so that its times can be set.
    HRESULT OpenFolderAttributes(const wchar_t* name);
    // S_OK when nothing is open; E_FAIL when the system refuses (the handle counts as closed anyway).
    HRESULT Close();

    // Exactly n bytes or E_FAIL.
    HRESULT Read(void* buffer, DWORD n);
    HRESULT Write(const void* buffer, DWORD n);
    HRESULT Seek(int64_t distance, DWORD method);
    HRESULT GetPosition(uint64_t* out);
    HRESULT GetSize(uint64_t* out);
    HRESULT GetTimes(FILETIME* created, FILETIME* accessed, FILETIME* written);
    HRESULT SetTimes(const FILETIME* created, const FILETIME* accessed, const FILETIME* written);
    // Truncates or extends the file at the current position.
    HRESULT SetEnd();

    HRESULT WriteRecord(const void* buffer, DWORD n, DWORD tag);
    HRESULT ReadHeader(HVFILERECORDHEADER* out);
    HRESULT SkipBy(DWORD count);
    HRESULT ReadCount(void* buffer, DWORD n);

    HANDLE GetHandle() const { return m_hFile; }
    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_hFile;
};

// Holds one handle; null and INVALID_HANDLE_VALUE both mean none.
class HvHandle {
public:
    HvHandle() : m_h(nullptr) {}
    explicit HvHandle(HANDLE h) : m_h(h) {}
    ~HvHandle() { Close(); }
    HvHandle(const HvHandle&) = delete;
    HvHandle& operator=(const HvHandle&) = delete;

    void Close() {
        if (IsValid()) CloseHandle(m_h);
        m_h = nullptr;
    }
    // Stores without closing the old handle.
    void Attach(HANDLE h) { m_h = h; }
    HANDLE Detach() {
        HANDLE h = m_h;
        m_h = nullptr;
        return h;
    }
    // Closes the old handle and stores the new one.
    HvHandle& operator=(HANDLE h) {
        if (h != m_h) Close();
        m_h = h;
        return *this;
    }
    bool IsValid() const { return m_h != nullptr && m_h != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_h; }
    operator HANDLE() const { return m_h; }

private:
    HANDLE m_h;
};

// A mapped view and its size. A new view replaces (unmaps) the previous one.
class HvFileMapping {
public:
    HvFileMapping() : m_pBase(nullptr), m_nSize(0) {}
    ~HvFileMapping() { Unmap(); }
    HvFileMapping(const HvFileMapping&) = delete;
    HvFileMapping& operator=(const HvFileMapping&) = delete;

    void Unmap() {
        if (m_pBase) UnmapViewOfFile(m_pBase);
        m_pBase = nullptr;
        m_nSize = 0;
    }
    void* GetBase() const { return m_pBase; }
    uint64_t GetSize() const { return m_nSize; }

    void* m_pBase;
    uint64_t m_nSize;
};

// ---- Path text
bool HvFile_IsAbsolutePath(const wchar_t* text);
void HvFile_KeepRoot(CHvString& text);
HRESULT HvFile_SplitPath(const CHvString& path, CHvString* folder, CHvString* name);
HRESULT HvFile_GetFolder(const CHvString& path, CHvString& folder);
HRESULT HvFile_GetFolder(const CHvString& path, CHvString* folder);
HRESULT HvFile_GetFileName(const CHvString& path, CHvString& name);
void HvFile_GetExtension(const CHvString& path, CHvString& ext);
void HvFile_RemoveExtension(const CHvString& path, CHvString& out);
// Replaces what follows the last dot by ext (given without its dot); a path without a dot gets "." and ext.
void HvFile_ChangeExtension(CHvString& path, const wchar_t* ext);
HRESULT HvFile_GetDriveLetter(const wchar_t* path, wchar_t* out);
int HvFile_GetFolderPart(const wchar_t* text, wchar_t* buffer, int size);
int HvFile_AppendBackslash(wchar_t* buffer, int size);
// 0 when the path was absolute already; 1 when it was (or could not be) joined to the current folder.
int HvFile_MakeAbsolute(CHvString& path);
bool HvFile_IsValidFileName(const wchar_t* name);
bool HvFile_IsValidPath(const wchar_t* path);

// ---- File system
bool HvFile_Exists(const wchar_t* pattern);
bool HvFile_FindFirstName(const wchar_t* pattern, CHvString& name);
bool HvFile_FolderExists(const wchar_t* path);
uint64_t HvFile_GetSizeByName(const wchar_t* path);
bool HvFile_GetDiskFreeSpace(const wchar_t* root, uint64_t* freeBytes, uint64_t* totalBytes,
                             uint64_t* freeBytes2);
// HV_E_PATHTOOLONG when the module's name or folder does not fit.
HRESULT HvFile_GetModuleFolder(HMODULE module, wchar_t* buffer, int size);

#define HVFILE_MOVE_REPLACE 1u    // replace an existing target
#define HVFILE_MOVE_COPYACROSS 2u // copy when the volumes differ (the source stays)
bool HvFile_Move(const wchar_t* from, const wchar_t* to, DWORD flags);

// Creates folder\prefix + 4 hex digits + "." + ext exclusively, starting at number (0: from the clock) and
// counting up past names that exist. E_ACCESSDENIED on other failures; HV_E_PATHTOOLONG for a name of
// MAX_PATH characters or more; HV_HRESULT_FROM_WIN32(ERROR_FILE_EXISTS) when every number is taken.
HRESULT HvFile_CreateTempFile(const wchar_t* folder, const wchar_t* prefix, uint16_t number,
                              const wchar_t* ext, CHvString& name);
bool HvFile_CreateFolderTree(const wchar_t* path, SECURITY_ATTRIBUTES* security);
int HvFile_DeleteFiles(const wchar_t* folder, const wchar_t* pattern);
int HvFile_DeleteMatching(const wchar_t* path);
void HvFile_DeleteTree(const wchar_t* folder);
// Copies in 128 KiB steps, reporting the percentage to progress (may be null) and stopping with
// HV_E_CANCELLED when it is cancelled; the target gets the source's times. HV_E_READ, HV_E_WRITE, or the
// system's open and time failures.
HRESULT HvFile_CopyWithProgress(const wchar_t* from, const wchar_t* to, bool failIfExists,
                                IHvProgress* progress);
// Maps a file (or, without a name, a block of the paging file) as a whole view; false on failure.
bool HvFile_MapFile(HvFileMapping& mapping, bool write, const wchar_t* name, const wchar_t* mappingName,
                    uint64_t size);
