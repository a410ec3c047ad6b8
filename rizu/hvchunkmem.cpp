#include "rizu/hvchunk.h"
#include "rizu/hvfilereplace.h"
#include "rizu/hvstring.h"

#include "hvcore/hvfile.h"

#include <cstring>

namespace {

constexpr int64_t kGrowth = 262144;
constexpr UINT kBlockFlags = GMEM_MOVEABLE | GMEM_DDESHARE;

} // namespace

// ---- CHvChunkMemoryStream ----

CHvChunkMemoryStream::CHvChunkMemoryStream(HRESULT* result, uint32_t mode, HGLOBAL data, int64_t size)
    : CHvChunkStream(result, mode), m_hBlock(nullptr), m_pData(nullptr), m_cbData(0), m_cbCapacity(0), m_nPos(0) {
    if (FAILED(m_hrStatus)) return;
    if (IsReading()) {
        if (data) TakeBlock(data, size);
        return;
    }
    HGLOBAL block = GlobalAlloc(kBlockFlags, kGrowth);
    if (!block) {
        m_hrStatus = E_OUTOFMEMORY;
        if (result) *result = m_hrStatus;
        return;
    }
    TakeBlock(block, kGrowth);
    m_cbData = 0;
}

CHvChunkMemoryStream::~CHvChunkMemoryStream() {
    FreeBlock();
}

void CHvChunkMemoryStream::FreeBlock() {
    if (m_hBlock) {
        GlobalUnlock(m_hBlock);
        GlobalFree(m_hBlock);
    }
    m_hBlock = nullptr;
    m_pData = nullptr;
    m_cbData = 0;
    m_cbCapacity = 0;
}

void CHvChunkMemoryStream::TakeBlock(HGLOBAL block, int64_t size) {
    FreeBlock();
    if (!block) return;
    m_hBlock = block;
    m_pData = static_cast<uint8_t*>(GlobalLock(block));
    if (!m_pData) {
        GlobalFree(block);
        m_hBlock = nullptr;
        return;
    }
    // Never trust a size beyond the block itself.
    const int64_t real = static_cast<int64_t>(GlobalSize(block));
    m_cbData = size < 0 ? 0 : (size > real ? real : size);
    m_cbCapacity = m_cbData;
}

HRESULT CHvChunkMemoryStream::Read(void* destination, int64_t count, BOOL allowShort) {
    if (!m_pData || count < 0 || (count && !destination)) return E_FAIL;
    if (m_nPos + count <= m_cbData) {
        std::memcpy(destination, m_pData + m_nPos, static_cast<size_t>(count));
        m_nPos += count;
        return S_OK;
    }
    if (allowShort && m_nPos < m_cbData) {
        std::memcpy(destination, m_pData + m_nPos, static_cast<size_t>(m_cbData - m_nPos));
        m_nPos = m_cbData;
        return S_FALSE;
    }
    Report(HVCHUNKMSG_MALFORMED);
    return HVCHUNK_E_PASTEND;
}

HRESULT CHvChunkMemoryStream::Write(const void* source, int64_t count) {
    if (!m_pData || count < 0 || (count && !source)) return E_FAIL;
    const int64_t end = m_nPos + count;
    if (m_cbCapacity < end) {
        const int64_t capacity = (end / kGrowth + 1) * kGrowth;
        GlobalUnlock(m_hBlock);
        HGLOBAL grown = capacity <= 0x7FFFFFFF ? GlobalReAlloc(m_hBlock, static_cast<SIZE_T>(capacity), kBlockFlags)
                                               : nullptr;
        if (grown) m_hBlock = grown;
        m_pData = static_cast<uint8_t*>(GlobalLock(m_hBlock));
        if (!grown || !m_pData) {
            Report(HVCHUNKMSG_NOMEMORY);
            return E_OUTOFMEMORY; // what was written so far stays
        }
        m_cbCapacity = capacity;
    }
    std::memcpy(m_pData + m_nPos, source, static_cast<size_t>(count));
    m_nPos = end;
    if (end > m_cbData) m_cbData = end;
    return S_OK;
}

HRESULT CHvChunkMemoryStream::Seek(int64_t position) {
    if (!m_pData || position < 0 || position > m_cbData) return E_FAIL;
    m_nPos = position;
    return S_OK;
}

int64_t CHvChunkMemoryStream::Tell(int64_t* position) {
    if (position) *position = m_nPos;
    return m_nPos;
}

// ---- CHvChunkFileStream ----

HRESULT CHvChunkFileStream::LoadFile(const wchar_t* path, uint32_t maximumBytes) {
    HRESULT hr = S_OK;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Report(HVCHUNKMSG_OPEN, path);
        hr = static_cast<HRESULT>(0x80030000u | GetLastError());
    } else {
        const DWORD size = GetFileSize(file, nullptr);
        if (size == 0 || size == INVALID_FILE_SIZE) {
            Report(HVCHUNKMSG_READFILE, path);
            hr = E_FAIL;
        } else {
            const DWORD bytes = size < maximumBytes ? size : maximumBytes;
            HGLOBAL block = GlobalAlloc(kBlockFlags, bytes ? bytes : 1);
            void* data = block ? GlobalLock(block) : nullptr;
            if (!data) {
                if (block) GlobalFree(block);
                Report(HVCHUNKMSG_NOMEMORY);
                hr = E_OUTOFMEMORY;
            } else {
                DWORD read = 0;
                const BOOL ok = HvReadFile(file, data, bytes, &read, nullptr);
                GlobalUnlock(block);
                if (!ok || read != bytes) {
                    GlobalFree(block);
                    Report(HVCHUNKMSG_READFILE, path);
                    hr = E_FAIL;
                } else {
                    const int64_t position = m_nPos;
                    TakeBlock(block, bytes);
                    m_nPos = position <= m_cbData ? position : m_cbData;
                }
            }
        }
        CloseHandle(file);
    }
    if (SUCCEEDED(m_hrStatus)) m_hrStatus = hr;
    return hr;
}

HRESULT CHvChunkFileStream::SaveFile(const wchar_t* path) {
    // The data goes to a temporary file beside the target, which takes the target's name only when complete,
    // so a failed save never leaves a cut file in place of a good one.
    CHvString temp;
    if (!path || FAILED(HvFile_CreateSiblingTemp(path, temp))) {
        Report(HVCHUNKMSG_OPEN, path);
        return E_FAIL;
    }
    HANDLE file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileW(temp);
        Report(HVCHUNKMSG_OPEN, path);
        return E_FAIL;
    }
    HRESULT hr = S_OK;
    DWORD written = 0;
    const DWORD bytes = static_cast<DWORD>(m_cbData);
    if (!m_pData || !WriteFile(file, m_pData, bytes, &written, nullptr) || written != bytes) {
        Report(HVCHUNKMSG_WRITEFILE, path);
        hr = E_FAIL;
    }
    CloseHandle(file);
    if (SUCCEEDED(hr)) {
        hr = HvFile_ReplaceWithTemp(temp, path);
        if (FAILED(hr)) {
            Report(HVCHUNKMSG_WRITEFILE, path);
            hr = E_FAIL;
        }
    } else {
        DeleteFileW(temp);
    }
    if (SUCCEEDED(m_hrStatus)) m_hrStatus = hr;
    return hr;
}
