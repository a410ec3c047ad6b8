// Shared helpers of the persistence tests: scratch files, hand-built RIFF-64 bytes, and a stand-in project
// and background task that the persistence hooks talk to.
#pragma once
#include "project/persist/persist_hooks.h"
#include "project/project.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ptest {

using Bytes = std::vector<uint8_t>;

// A scratch folder of this test process, emptied and removed at exit.
const std::wstring& ScratchFolder();
std::wstring ScratchPath(const std::wstring& name);

// A file opened for reading and writing, closed when the object goes.
class ScratchFile {
public:
    explicit ScratchFile(const std::wstring& name);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    HANDLE handle() const { return file_; }
    const std::wstring& path() const { return path_; }
    void Store(const Bytes& bytes); // replaces the contents; position 0
    Bytes Contents() const;         // keeps the position
    uint64_t Position() const;
    void Seek(uint64_t position) const;

private:
    std::wstring path_;
    HANDLE file_;
};

Bytes ReadWholeFile(const std::wstring& path);
void WriteWholeFile(const std::wstring& path, const Bytes& bytes);

void Put(Bytes& b, const void* data, size_t n);
void Put32(Bytes& b, uint32_t v);
void Put64(Bytes& b, uint64_t v);
void PutGuid(Bytes& b, const GUID& g);
void Set64(Bytes& b, size_t at, uint64_t v);
uint64_t Get64(const Bytes& b, size_t at);

// Hand-built RIFF-64 pieces, in the Wave64 layout of the core library.
Bytes Chunk(const GUID& id, const Bytes& data, bool pad = true);
Bytes List(const GUID& type, const std::vector<Bytes>& members, bool pad = true);
Bytes File(const GUID& fileId, const std::vector<Bytes>& chunks);

// The stand-in for the project model's settings record: int32 136, int32 format word, 128 more bytes whose
// bytes 8-11 count the UTF-16 path bytes that follow the record.
Bytes SettingsRecord(const std::wstring& path, uint32_t formatWord = 0x000C0000, uint32_t size = 136);
// The header chunk with such a record.
Bytes HeaderChunk(const std::wstring& path, uint32_t formatWord = 0x000C0000);

// The records a project writes of its audio properties and its folder fields.
Bytes AudioRecord(HVPROJECT* project);
Bytes FolderRecord(HVPROJECT* project);
// The camera settings record, built by hand from the project's camera.
Bytes CameraRecord(HVPROJECT* project);
// A project file as the writer lays it out: the header, the given lists that come before the mixer list, the
// mixer list with the audio properties, the given lists between it and the smart folders, the empty smart
// folder list and the folder settings.
Bytes ProjectFileOf(const std::wstring& path, HVPROJECT* project, const std::vector<Bytes>& beforeMixer = {},
                    const std::vector<Bytes>& afterMixer = {});

// A real project of the model without an undo log, with what the stand-in hooks keep beside it: the file
// family it was opened from and the format word its settings record gave. Its rebasing texts start as
// "unset" so that a test sees whether the reader touched them.
class FakeProject {
public:
    FakeProject();
    ~FakeProject();
    FakeProject(const FakeProject&) = delete;
    FakeProject& operator=(const FakeProject&) = delete;
    HVPROJECT* handle() const { return project_; }
    std::wstring Path() const;
    void SetPath(const std::wstring& path);
    std::wstring OldBase() const;
    std::wstring NewBase() const;
    UndoLog* UndoLogOf() const;

    BOOL kind2 = FALSE, kind3 = FALSE;
    DWORD formatWord = 0;

private:
    HVPROJECT* project_;
};

// A background task: bit 0 of flags is the cancel bit; cancelAtProgress sets it when that value is reported.
struct FakeTask {
    uint32_t flags = 0;
    int offline = 0;
    int halfProgress = 0;
    int cancelAtProgress = -1;
    HvTask* handle() { return reinterpret_cast<HvTask*>(this); }
};

// The shell side the tests observe.
struct ShellLog {
    std::vector<int> progress;
    uint32_t updateWords[4] = {};
    int daoDeletes = 0;
};
ShellLog& Shell();

// Installs the stand-in hooks for one test and restores the defaults afterwards.
class FakeHooks {
public:
    FakeHooks();
    ~FakeHooks();
};

} // namespace ptest
