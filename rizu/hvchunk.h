// Chunk streams: one routine saves and loads a class's state. The stream is opened for writing or for reading
// and the caller runs the same calls in both cases (open a chunk, exchange values, close it); each value call
// writes the caller's variable or fills it. The data is a tree of GUID-tagged chunks with 64-bit sizes: plain
// chunks hold small numbered values, list chunks hold further chunks. The first failure sticks in the stream's
// status, so callers check it once at the end.
#pragma once

#include <windows.h>

#include <cstdint>

#include "hvcore/hvlist.h"

class CHvString;
class CHvErrorLog;

// {7473696C-912F-11CF-A5D6-28DB04C10000}: the GUID of a list chunk ("list").
extern const GUID HVCHUNK_LIST;

// Largest data of one value, in bytes.
#define HVCHUNK_MAX_VALUE 0x7F00
// Mode bits.
#define HVCHUNK_READ 0x1
#define HVCHUNK_SKIPPING 0x2
// Chunk-info flags.
#define HVCHUNKINFO_OPEN 0x1
#define HVCHUNKINFO_MISSING 0x2
// A read ran past the end of the data.
#define HVCHUNK_E_PASTEND ((HRESULT)0x800A0026L)

// Messages a derived stream may report.
enum HvChunkMessage {
    HVCHUNKMSG_MALFORMED = 0,
    HVCHUNKMSG_NOTFOUND = 1,
    HVCHUNKMSG_NESTING = 2,
    HVCHUNKMSG_NOVALUE = 3,
    HVCHUNKMSG_NOMEMORY = 4,
    HVCHUNKMSG_OPEN = 5,
    HVCHUNKMSG_READFILE = 6,
    HVCHUNKMSG_WRITEFILE = 7,
};

#pragma pack(push, 4)
struct CHvChunkInfo {
    int64_t start;
    GUID guid; // directly followed by the size: both are the 24 header bytes
    uint64_t size;
    GUID listType;
    GUID searchGuid;
    GUID searchListType;
    uint32_t searchCount;
    int64_t searchPos;
    uint32_t flags;
};
#pragma pack(pop)

// The stack of open chunks.
class CHvStackList {
public:
    CHvStackList() : m_list{} {}
    virtual ~CHvStackList() { HvList_Destroy(&m_list); }
    CHvStackList(const CHvStackList&) = delete;
    CHvStackList& operator=(const CHvStackList&) = delete;

    HRESULT Create();
    void Destroy() { HvList_Destroy(&m_list); }
    HRESULT Push(const CHvChunkInfo& info);
    CHvChunkInfo* Top();
    HRESULT CopyTop(CHvChunkInfo* out) const;
    HRESULT Pop();
    int GetCount() const { return m_list.cbItem ? m_list.nItems : 0; }

private:
    tHVLIST m_list;
};

class CHvChunkStream {
public:
    CHvChunkStream(HRESULT* result, uint32_t mode);
    virtual ~CHvChunkStream() = default;
    CHvChunkStream(const CHvChunkStream&) = delete;
    CHvChunkStream& operator=(const CHvChunkStream&) = delete;

    virtual const wchar_t* GetMessageText(int message) { return nullptr; }
    virtual CHvErrorLog* GetErrorLog() { return nullptr; }
    // Copies count bytes; with allowShort a read that reaches the end copies what is left and gives 1.
    virtual HRESULT Read(void* destination, int64_t count, BOOL allowShort) = 0;
    virtual HRESULT Write(const void* source, int64_t count) = 0;
    virtual HRESULT Seek(int64_t position) = 0;
    virtual int64_t Tell(int64_t* position) = 0;
    virtual int64_t GetSize() = 0;

    HRESULT DescendList(CHvChunkInfo* info, REFGUID listType, int index, BOOL allowMissing);
    HRESULT Descend(CHvChunkInfo* info, REFGUID guid, int index, BOOL allowMissing);
    HRESULT Ascend(CHvChunkInfo* info);
    HRESULT Value(CHvChunkInfo* info, int id, int size, int* done, void* data, BOOL allowMissing);
    HRESULT String(CHvChunkInfo* info, int id, wchar_t* buffer, int capacity, const wchar_t* defaultText,
                   BOOL allowMissing);
    HRESULT String(CHvChunkInfo* info, int id, CHvString& text, const wchar_t* defaultText, BOOL allowMissing);
    HRESULT GetValueSize(CHvChunkInfo* info, int id, int* size);
    HRESULT PeekChunk(GUID* guid, uint64_t* size, int* isList);
    int HasMoreData(CHvChunkInfo* info);
    int64_t BytesLeft(const CHvChunkInfo* info);
    HRESULT Reset();
    BOOL HasErrorLog() { return GetErrorLog() != nullptr; }

    HRESULT GetStatus() const { return m_hrStatus; }
    bool IsReading() const { return (m_dwMode & HVCHUNK_READ) != 0; }
    bool IsSkipping() const { return (m_dwMode & HVCHUNK_SKIPPING) != 0; }
    int GetDepth() const { return m_stack.GetCount(); }

protected:
    // Adds the message to the error log when the stream has one; the path fills the file messages.
    void Report(int message, const wchar_t* path = nullptr);
    HRESULT Fail(HRESULT hr) {
        if (SUCCEEDED(m_hrStatus)) m_hrStatus = hr;
        return hr;
    }

    HRESULT m_hrStatus;
    uint32_t m_dwMode;
    CHvStackList m_stack;

private:
    HRESULT ReadHeader(CHvChunkInfo* record);
    HRESULT FindChunk(CHvChunkInfo* record, REFGUID guid, REFGUID listType, int index, BOOL allowMissing);
    HRESULT FindChild(CHvChunkInfo* parent, CHvChunkInfo* record, REFGUID guid, REFGUID listType, int index);
    HRESULT Open(CHvChunkInfo* info, REFGUID guid, REFGUID listType, int index, BOOL allowMissing);
    HRESULT FindValue(const CHvChunkInfo& chunk, int id, int64_t* recordStart, int* dataLength);
    // E_FAIL (and message 2) when an open info is not the innermost open chunk.
    HRESULT CheckInnermost(const CHvChunkInfo* info);
};

// A chunk stream over a growable block of the global heap.
class CHvChunkMemoryStream : public CHvChunkStream {
public:
    // In read mode the stream takes over the global block (freed when the stream ends or the block is
    // replaced); in write mode it allocates its own.
    CHvChunkMemoryStream(HRESULT* result, uint32_t mode, HGLOBAL data, int64_t size);
    ~CHvChunkMemoryStream() override;

    HRESULT Read(void* destination, int64_t count, BOOL allowShort) override;
    HRESULT Write(const void* source, int64_t count) override;
    HRESULT Seek(int64_t position) override;
    int64_t Tell(int64_t* position) override;
    int64_t GetSize() override { return m_cbData; }

    const uint8_t* GetData() const { return m_pData; }
    int64_t GetCapacity() const { return m_cbCapacity; }

protected:
    // Replaces the buffer with a block (null: none).
    void TakeBlock(HGLOBAL block, int64_t size);
    void FreeBlock();

    HGLOBAL m_hBlock;
    uint8_t* m_pData;
    int64_t m_cbData;
    int64_t m_cbCapacity;
    int64_t m_nPos;
};

// A memory chunk stream that is loaded from a file and saved to one in a piece.
class CHvChunkFileStream : public CHvChunkMemoryStream {
public:
    CHvChunkFileStream(HRESULT* result, uint32_t mode) : CHvChunkMemoryStream(result, mode, nullptr, 0) {}

    virtual HRESULT LoadFile(const wchar_t* path, uint32_t maximumBytes);
    virtual HRESULT SaveFile(const wchar_t* path);
};
