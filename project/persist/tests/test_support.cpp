#include "test_support.h"

#include "project/persist/memory_stream.h"
#include "project/persist/mixer_records.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_folders.h"
#include "project/persist/undo_log.h"
#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"

#include "hvcore/hvriff.h"

#include <cstdlib>
#include <map>

#include <cstring>

namespace ptest {

namespace {

class Scratch {
public:
    Scratch() {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        folder = std::wstring(dir) + L"persist_tests_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    ~Scratch() {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileW((folder + found.cFileName).c_str());
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring folder;
};

} // namespace

const std::wstring& ScratchFolder() {
    static Scratch scratch;
    return scratch.folder;
}

std::wstring ScratchPath(const std::wstring& name) {
    return ScratchFolder() + name;
}

ScratchFile::ScratchFile(const std::wstring& name) : path_(ScratchPath(name)) {
    file_ = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
}

ScratchFile::~ScratchFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    DeleteFileW(path_.c_str());
}

void ScratchFile::Store(const Bytes& bytes) {
    Seek(0);
    DWORD n = 0;
    if (!bytes.empty()) WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    SetEndOfFile(file_);
    Seek(0);
}

Bytes ScratchFile::Contents() const {
    uint64_t keep = Position();
    LARGE_INTEGER size{};
    GetFileSizeEx(file_, &size);
    Bytes b(static_cast<size_t>(size.QuadPart));
    Seek(0);
    DWORD n = 0;
    if (!b.empty()) ReadFile(file_, b.data(), static_cast<DWORD>(b.size()), &n, nullptr);
    Seek(keep);
    return b;
}

uint64_t ScratchFile::Position() const {
    LARGE_INTEGER zero{}, now{};
    SetFilePointerEx(file_, zero, &now, FILE_CURRENT);
    return static_cast<uint64_t>(now.QuadPart);
}

void ScratchFile::Seek(uint64_t position) const {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    SetFilePointerEx(file_, to, nullptr, FILE_BEGIN);
}

Bytes ReadWholeFile(const std::wstring& path) {
    Bytes b;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return b;
    LARGE_INTEGER size{};
    GetFileSizeEx(f, &size);
    b.resize(static_cast<size_t>(size.QuadPart));
    DWORD n = 0;
    if (!b.empty()) ReadFile(f, b.data(), static_cast<DWORD>(b.size()), &n, nullptr);
    CloseHandle(f);
    return b;
}

void WriteWholeFile(const std::wstring& path, const Bytes& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    if (!bytes.empty()) WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(f);
}

void Put(Bytes& b, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    b.insert(b.end(), p, p + n);
}
void Put32(Bytes& b, uint32_t v) {
    Put(b, &v, 4);
}
void Put64(Bytes& b, uint64_t v) {
    Put(b, &v, 8);
}
void PutGuid(Bytes& b, const GUID& g) {
    Put(b, &g, 16);
}
void Set64(Bytes& b, size_t at, uint64_t v) {
    std::memcpy(b.data() + at, &v, 8);
}
uint64_t Get64(const Bytes& b, size_t at) {
    uint64_t v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

Bytes Chunk(const GUID& id, const Bytes& data, bool pad) {
    Bytes b;
    PutGuid(b, id);
    Put64(b, 24 + data.size());
    b.insert(b.end(), data.begin(), data.end());
    if (pad) b.resize((b.size() + 7) & ~size_t{7}, 0);
    return b;
}

Bytes List(const GUID& type, const std::vector<Bytes>& members, bool pad) {
    Bytes data;
    PutGuid(data, type);
    for (const Bytes& m : members) data.insert(data.end(), m.begin(), m.end());
    return Chunk(HVRIFF64_ID_LIST, data, pad);
}

Bytes File(const GUID& fileId, const std::vector<Bytes>& chunks) {
    Bytes b;
    PutGuid(b, HVRIFF64_ID_RIFF);
    Put64(b, 0);
    PutGuid(b, fileId);
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    Set64(b, 16, b.size());
    return b;
}

Bytes SettingsRecord(const std::wstring& path, uint32_t formatWord, uint32_t size) {
    Bytes b;
    Put32(b, size);
    Put32(b, formatWord);
    Put32(b, static_cast<uint32_t>(path.size() * 2));
    b.resize(size, 0);
    Put(b, path.data(), path.size() * 2);
    return b;
}

Bytes HeaderChunk(const std::wstring& path, uint32_t formatWord) {
    static const GUID header = {0xB28F2D5A, 0x230F, 0x11D2, {0x86, 0xAF, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
    return Chunk(header, SettingsRecord(path, formatWord));
}

namespace {

Bytes BytesOf(IHvMemoryBufferStream* stream) {
    void* data = nullptr;
    ULONG size = 0;
    stream->GetBuffer(&data, &size);
    Bytes b(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    stream->Release();
    return b;
}

} // namespace

Bytes AudioRecord(HVPROJECT* project) {
    IHvMemoryBufferStream* stream = new IHvMemoryBufferStream();
    ProjectAudio_Write(&project->audio, stream, 0, 0);
    return BytesOf(stream);
}

// The camera record by hand: its size 36, then the four 64-bit values.
Bytes CameraRecord(HVPROJECT* project) {
    Bytes b = {36, 0, 0, 0};
    const auto* values = reinterpret_cast<const uint8_t*>(&project->camera);
    b.insert(b.end(), values, values + 32);
    return b;
}

Bytes FolderRecord(HVPROJECT* project) {
    IHvMemoryBufferStream* stream = new IHvMemoryBufferStream();
    HvSummary summary{};
    ProjectFolders_ToSummary(project, &summary);
    HvSummary_Persist(&summary, stream);
    HvSummary_Free(&summary);
    return BytesOf(stream);
}

Bytes ProjectFileOf(const std::wstring& path, HVPROJECT* project, const std::vector<Bytes>& beforeMixer,
                    const std::vector<Bytes>& afterMixer) {
    static const GUID mixer = {0x220D2BE4, 0x7FD3, 0x11D2, {0x87, 0x18, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
    static const GUID audio = {0xF1FF1C46, 0xA61A, 0x4BCC, {0xBC, 0xF3, 0x24, 0x77, 0xD1, 0x38, 0xDB, 0x8A}};
    static const GUID smart = {0x1F0900B5, 0xDC84, 0x4743, {0x81, 0xCB, 0x08, 0x77, 0x44, 0x40, 0x45, 0x98}};
    static const GUID folders = {
        0xC5EA942E, 0x91F9, 0x4AD0, {0xAC, 0xCC, 0x72, 0xC0, 0x90, 0xE7, 0x19, 0x69}};
    std::vector<Bytes> chunks = {
        HeaderChunk(path),
        List(projectfile::kCameraList, {Chunk(projectfile::kCameraChunk, CameraRecord(project))})};
    chunks.insert(chunks.end(), beforeMixer.begin(), beforeMixer.end());
    chunks.push_back(List(mixer, {Chunk(audio, AudioRecord(project))}));
    chunks.insert(chunks.end(), afterMixer.begin(), afterMixer.end());
    chunks.push_back(List(smart, {}));
    chunks.push_back(List(folders, {Chunk(folders, FolderRecord(project))}));
    return File(GUID{0x46C429EF, 0x904A, 0x11D2, {0x87, 0x22, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}}, chunks);
}

ShellLog& Shell() {
    static ShellLog log;
    return log;
}

namespace {

std::map<HVPROJECT*, FakeProject*>& Fakes() {
    static std::map<HVPROJECT*, FakeProject*> fakes;
    return fakes;
}
FakeProject* P(HVPROJECT* project) {
    return Fakes().at(project);
}
FakeTask* T(HvTask* task) {
    return reinterpret_cast<FakeTask*>(task);
}

HRESULT WriteSettings(HVPROJECT* project, IStream* stream, int) {
    Bytes record = SettingsRecord(project->title);
    ULONG n = 0;
    HRESULT hr = stream->Write(record.data(), static_cast<ULONG>(record.size()), &n);
    return FAILED(hr) ? hr : (n == record.size() ? S_OK : HV_E_WRITE);
}

// Reads like the project model's settings reader: known sizes only, bounded texts, refusal of other versions.
HRESULT ReadSettings(IStream* stream, int, HVPROJECT* project, DWORD* formatWord) {
    uint32_t head[2];
    ULONG n = 0;
    if (FAILED(stream->Read(head, 8, &n)) || n != 8) return HV_E_READ;
    *formatWord = head[1];
    P(project)->formatWord = head[1];
    if (head[1] > 0x000C0000) return static_cast<HRESULT>(0x8004E089);
    if (head[1] == 0x00020000) return static_cast<HRESULT>(0x8004E016);
    if (head[0] != 88 && head[0] != 104 && head[0] != 112 && head[0] != 120 && head[0] != 136)
        return static_cast<HRESULT>(0x8004E083);
    uint8_t rest[136];
    if (FAILED(stream->Read(rest, head[0] - 8, &n)) || n != head[0] - 8) return HV_E_READ;
    uint32_t pathBytes;
    std::memcpy(&pathBytes, rest, 4);
    if (pathBytes > 259 * 2 || pathBytes % 2) return static_cast<HRESULT>(0x8004E083);
    wchar_t path[260] = {};
    if (pathBytes && (FAILED(stream->Read(path, pathBytes, &n)) || n != pathBytes)) return HV_E_READ;
    lstrcpynW(project->title, path, HVPROJECT_TEXT);
    return S_OK;
}

void SetOpenedKind(HVPROJECT* project, BOOL kind2, BOOL kind3) {
    P(project)->kind2 = kind2;
    P(project)->kind3 = kind3;
}
int OpenedKind(HVPROJECT* project) {
    return P(project)->kind2 ? 2 : P(project)->kind3 ? 3 : 0;
}
BOOL IsCancelled(HvTask* task) {
    return T(task)->flags & 1;
}
void SetProgressValue(HvTask* task, int percent) {
    Shell().progress.push_back(percent);
    if (task && T(task)->cancelAtProgress == percent) T(task)->flags |= 1;
}
void SetMediaOffline(HvTask* task) {
    T(task)->offline = 1;
}
BOOL WantsHalfProgress(HvTask* task) {
    return T(task)->halfProgress;
}
void RaiseUpdateBits(int index, uint32_t bits) {
    Shell().updateWords[index] |= bits;
}
int DeleteDaoTempFile() {
    ++Shell().daoDeletes;
    return 1;
}

} // namespace

FakeProject::FakeProject() {
    HvApp_SetUIThreadId(GetCurrentThreadId());
    project_ = Project_Create(0, 0);
    if (!project_) std::abort();
    UndoLog_Destroy(project_);
    lstrcpynW(project_->pathInfo[0], L"unset", HVPROJECT_TEXT);
    lstrcpynW(project_->pathInfo[1], L"unset", HVPROJECT_TEXT);
    project_->title[0] = 0;
    Fakes()[project_] = this;
}

FakeProject::~FakeProject() {
    Fakes().erase(project_);
    Project_Close(project_, 0, 1);
}

std::wstring FakeProject::Path() const {
    return project_->title;
}
void FakeProject::SetPath(const std::wstring& path) {
    lstrcpynW(project_->title, path.c_str(), HVPROJECT_TEXT);
}
std::wstring FakeProject::OldBase() const {
    return project_->pathInfo[0];
}
std::wstring FakeProject::NewBase() const {
    return project_->pathInfo[1];
}
UndoLog* FakeProject::UndoLogOf() const {
    return project_->undoLog;
}

FakeHooks::FakeHooks() {
    // The model installs its own entries once, at its first project; that must not overwrite these.
    Project_InstallPersistHooks();
    Shell() = ShellLog{};
    PersistHooks hooks{};
    hooks.writeSettings = WriteSettings;
    hooks.readSettings = ReadSettings;
    hooks.setOpenedKind = SetOpenedKind;
    hooks.openedKind = OpenedKind;
    hooks.isCancelled = IsCancelled;
    hooks.setProgressValue = SetProgressValue;
    hooks.setMediaOffline = SetMediaOffline;
    hooks.wantsHalfProgress = WantsHalfProgress;
    hooks.raiseUpdateBits = RaiseUpdateBits;
    hooks.deleteDaoTempFile = DeleteDaoTempFile;
    Persist_SetHooks(&hooks);
}

FakeHooks::~FakeHooks() {
    Persist_SetHooks(nullptr);
}

} // namespace ptest
