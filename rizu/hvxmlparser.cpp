#include "rizu/hvxmlparser.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvmem.h"
#include "rizu/hverrorlog.h"
#include "rizu/hvfilereplace.h"
#include "rizu/hvxmlnode.h"
#include "rizu/hvxmlreader.h"

#include <cwchar>
#include <new>
#include <vector>

namespace {

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n\r\n";

// Longest texts the parser puts into log entries (characters including the nul).
constexpr int kNodeMessageSize = 520;
constexpr int kReportLimit = 2600;

// Owns a file handle for the length of a scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE h) : m_h(h) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool IsValid() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_h; }
    bool Close() {
        bool ok = true;
        if (IsValid()) ok = CloseHandle(m_h) != 0;
        m_h = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE m_h;
};

// Writes all bytes to a handle.
bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
    while (size) {
        DWORD piece = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
        DWORD written = 0;
        if (!WriteFile(file, data, piece, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

// Routes the reader's events to the node that owns the current element.
class CHvXMLParserHandler : public IHvXMLContentHandler {
public:
    CHvXMLParserHandler(CHvXMLParser* parser, CHvXMLNode* root) : m_parser(parser), m_root(root) {}

    HRESULT Init() {
        try {
            m_stack.reserve(16);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT OnStartElement(const HVXMLTEXT& name, const CHvXMLAttributes& attributes) override {
        if (m_stack.empty()) return StartDocumentElement(name, attributes);
        CHvXMLNode* top = m_stack.back();
        CHvXMLNode* child = nullptr;
        if (top) {
            child = top->FindChild(m_parser, name, &attributes);
            if (!child) {
                ReportUnclaimed(name);
            } else if (FAILED(child->OnStartElement(&attributes))) {
                child = nullptr; // the node refused the element: skip it quietly
            }
        }
        return Push(child);
    }

    HRESULT OnEndElement(const HVXMLTEXT&) override {
        if (m_stack.empty()) return S_OK;
        CHvXMLNode* top = m_stack.back();
        HRESULT hr = top ? top->OnEndElement() : S_OK;
        m_stack.pop_back();
        return FAILED(hr) ? hr : S_OK;
    }

    HRESULT OnCharacters(const HVXMLTEXT& text) override {
        CHvXMLNode* top = m_stack.empty() ? nullptr : m_stack.back();
        if (!top) return S_OK;
        HRESULT hr = top->OnText(m_parser, text, static_cast<int>(m_stack.size()));
        return FAILED(hr) ? hr : S_OK;
    }

private:
    // The reader bounds the depth, so the stack stays small; a push fails only when memory is short.
    HRESULT Push(CHvXMLNode* node) {
        try {
            m_stack.push_back(node);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT StartDocumentElement(const HVXMLTEXT& name, const CHvXMLAttributes& attributes) {
        int32_t major = 0, minor = 0;
        HVXMLTEXT version = HvXmlAttr_GetValue(&attributes, L"version");
        if (version.pText && SUCCEEDED(HvXmlText_ToVersion(version, &major, &minor))) {
            m_parser->m_nVersionMajor = major;
            m_parser->m_nVersionMinor = minor;
        }
        HRESULT hr = m_parser->OnDocumentVersion(m_parser->m_nVersionMajor, m_parser->m_nVersionMinor);
        if (FAILED(hr)) return hr;
        m_root->SetName(name);
        hr = m_root->OnStartElement(&attributes);
        if (FAILED(hr)) return hr;
        return Push(m_root);
    }

    void ReportUnclaimed(const HVXMLTEXT& name) {
        if (!m_parser->m_pLog) return;
        wchar_t element[kNodeMessageSize - 64];
        HvXmlText_CopyTo(name, element, static_cast<int>(sizeof(element) / sizeof(element[0])));
        wchar_t message[kNodeMessageSize];
        int line = m_parser->GetLineNumber();
        if (line >= 0)
            swprintf(message, kNodeMessageSize, L"Unable to parse node <%ls> on line %d.", element, line);
        else
            swprintf(message, kNodeMessageSize, L"Unable to parse node <%ls>.", element);
        m_parser->AddLogEntry(1, message);
    }

    CHvXMLParser* m_parser;
    CHvXMLNode* m_root;
    // The node of every open element, innermost last; a null entry marks an element whose subtree is skipped.
    std::vector<CHvXMLNode*> m_stack;
};

CHvXMLParser::CHvXMLParser(int32_t wideOutput) : m_bWideOutput(wideOutput) {}

CHvXMLParser::~CHvXMLParser() = default;

HRESULT CHvXMLParser::OnDocumentVersion(int32_t, int32_t) {
    return S_OK;
}

int CHvXMLParser::GetLineNumber() const {
    return m_pLocator ? m_pLocator->GetLineNumber() : -1;
}

HRESULT CHvXMLParser::AddLogEntry(DWORD kind, const wchar_t* text) {
    return m_pLog ? m_pLog->AddText(kind, text) : S_OK;
}

void CHvXMLParser::ReportError(const wchar_t* text) {
    if (!m_pLog || !text) return;
    int line = GetLineNumber();
    if (line >= 0 && wcslen(text) < static_cast<size_t>(kReportLimit)) {
        CHvString message;
        message.Format(kReportLimit + 32, L"%s (Line %d)", text, line);
        AddLogEntry(1, message);
    } else {
        AddLogEntry(1, text);
    }
}

HRESULT CHvXMLParser::ParseMemory(const void* data, size_t size, CHvXMLNode* root, CHvErrorLog* log) {
    if (!root || (!data && size)) return E_INVALIDARG;
    CHvXMLReader reader;
    CHvXMLParserHandler handler(this, root);
    HRESULT hr = handler.Init();
    if (FAILED(hr)) return hr;
    m_pLog = log;
    m_pLocator = &reader;
    m_nVersionMajor = 0;
    m_nVersionMinor = 0;
    hr = reader.Parse(data, size, &handler);
    if (hr == HV_E_MALFORMED && log && reader.GetErrorText()[0]) {
        CHvString message;
        message.Format(600, L"%s (line %d) [Error code: 0x%.8lX].", reader.GetErrorText(),
                       reader.GetLineNumber(), static_cast<unsigned long>(hr));
        log->AddText(HVERRLOG_ERROR, message);
    }
    m_pLocator = nullptr;
    m_pLog = nullptr;
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CHvXMLParser::ParseFile(const wchar_t* path, CHvXMLNode* root, CHvErrorLog* log) {
    if (!path || !root) return E_INVALIDARG;
    FileHandle file(
        CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return HV_E_OPENFILE;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size)) return E_FAIL;
    if (size.QuadPart <= 0 || size.QuadPart >= (1ll << 32)) return HV_E_MALFORMED;
    void* buffer = HvMem_AllocZ(static_cast<size_t>(size.QuadPart));
    if (!buffer) return E_OUTOFMEMORY;
    DWORD read = 0;
    HRESULT hr = HV_E_READ;
    if (HvReadFile(file.Get(), buffer, static_cast<DWORD>(size.QuadPart), &read, nullptr) &&
        read == static_cast<DWORD>(size.QuadPart))
        hr = ParseMemory(buffer, static_cast<size_t>(size.QuadPart), root, log);
    HvMem_Free(buffer);
    return hr;
}

HRESULT CHvXMLParser::WriteRaw(IStream* stream, const wchar_t* text, int length) {
    if (length <= 0) return S_OK;
    if (m_bWideOutput) return stream->Write(text, static_cast<ULONG>(length) * sizeof(wchar_t), nullptr);
    char small[512];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return E_FAIL;
    char* out = bytes <= static_cast<int>(sizeof(small)) ? small : static_cast<char*>(HvMem_AllocZ(bytes));
    if (!out) return E_OUTOFMEMORY;
    WideCharToMultiByte(CP_UTF8, 0, text, length, out, bytes, nullptr, nullptr);
    HRESULT hr = stream->Write(out, static_cast<ULONG>(bytes), nullptr);
    if (out != small) HvMem_Free(out);
    return hr;
}

HRESULT CHvXMLParser::WriteIndent(IStream* stream) {
    static const wchar_t kSpaces[] = L"                                                                ";
    int left = m_nIndent;
    while (left > 0) {
        int n = left < 64 ? left : 64;
        HRESULT hr = WriteRaw(stream, kSpaces, n);
        if (FAILED(hr)) return hr;
        left -= n;
    }
    return S_OK;
}

HRESULT CHvXMLParser::WriteText(IStream* stream, const wchar_t* text) {
    if (!stream || !text) return E_INVALIDARG;
    return WriteRaw(stream, text, static_cast<int>(wcslen(text)));
}

HRESULT CHvXMLParser::WriteStartTag(IStream* stream, const wchar_t* name, const wchar_t* attributes) {
    if (!stream || !name || !*name) return E_INVALIDARG;
    CHvString tag(L"<");
    tag += name;
    if (attributes && *attributes) {
        tag += L' ';
        tag += attributes;
    }
    tag += L'>';
    HRESULT hr = WriteIndent(stream);
    return FAILED(hr) ? hr : WriteRaw(stream, tag, tag.GetLength());
}

HRESULT CHvXMLParser::WriteEndTag(IStream* stream, const wchar_t* name, BOOL hasChildren) {
    if (!stream || !name || !*name) return E_INVALIDARG;
    CHvString tag(L"</");
    tag += name;
    tag += hasChildren ? L">\r\n\r\n" : L">\r\n";
    if (hasChildren) {
        HRESULT hr = WriteIndent(stream);
        if (FAILED(hr)) return hr;
    }
    return WriteRaw(stream, tag, tag.GetLength());
}

HRESULT CHvXMLParser::WriteNewLine(IStream* stream) {
    if (!stream) return E_INVALIDARG;
    HRESULT hr = WriteRaw(stream, L"\r\n", 2);
    if (SUCCEEDED(hr)) m_nIndent += 2;
    return hr;
}

void CHvXMLParser::Outdent() {
    m_nIndent = m_nIndent >= 2 ? m_nIndent - 2 : 0;
}

HRESULT CHvXMLParser::SaveToMemory(CHvXMLNode* root, void** data, size_t* size) {
    if (!data || !size) return E_INVALIDARG;
    *data = nullptr;
    *size = 0;
    if (!root) return E_INVALIDARG;
    IStream* stream = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (FAILED(hr)) return hr;
    m_nIndent = 0;
    if (m_bWideOutput) {
        wchar_t declaration[sizeof(kDeclaration)];
        for (size_t i = 0; i < sizeof(kDeclaration); ++i)
            declaration[i] = static_cast<wchar_t>(kDeclaration[i]);
        hr = WriteText(stream, declaration);
    } else {
        hr = stream->Write(kDeclaration, sizeof(kDeclaration) - 1, nullptr);
    }
    if (SUCCEEDED(hr)) hr = root->WriteTo(this, stream);
    if (SUCCEEDED(hr)) {
        ULARGE_INTEGER end = {};
        LARGE_INTEGER zero = {};
        hr = stream->Seek(zero, STREAM_SEEK_END, &end);
        HGLOBAL memory = nullptr;
        if (SUCCEEDED(hr)) hr = GetHGlobalFromStream(stream, &memory);
        if (SUCCEEDED(hr)) {
            size_t bytes = static_cast<size_t>(end.QuadPart);
            void* block = CoTaskMemAlloc(bytes ? bytes : 1);
            const void* source = GlobalLock(memory);
            if (!block || !source) {
                if (block) CoTaskMemFree(block);
                hr = E_OUTOFMEMORY;
            } else {
                memcpy(block, source, bytes);
                *data = block;
                *size = bytes;
            }
            if (source) GlobalUnlock(memory);
        }
    }
    stream->Release();
    return hr;
}

HRESULT CHvXMLParser::SaveToFile(CHvXMLNode* root, const wchar_t* path) {
    if (!path || !*path) return E_INVALIDARG;
    void* data = nullptr;
    size_t size = 0;
    HRESULT hr = SaveToMemory(root, &data, &size);
    if (FAILED(hr)) return hr;
    if (!data || !size) {
        CoTaskMemFree(data);
        return E_FAIL;
    }
    wchar_t folder[MAX_PATH];
    if (SUCCEEDED(HvGetPathNameFromFilePath(path, folder, MAX_PATH)) && folder[0] &&
        FAILED(HvCreateDirectory(folder))) {
        CoTaskMemFree(data);
        return E_FAIL;
    }
    // The document goes to a file beside the target first; only a complete file replaces the old one.
    CHvString temporary;
    if (FAILED(HvFile_CreateSiblingTemp(path, temporary))) {
        hr = HV_E_CREATEFILE;
    } else {
        FileHandle file(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) {
            hr = HV_E_CREATEFILE;
        } else {
            bool ok =
                WriteAll(file.Get(), static_cast<const uint8_t*>(data), size) && FlushFileBuffers(file.Get());
            ok = file.Close() && ok;
            if (!ok) hr = E_FAIL;
        }
        if (FAILED(hr))
            DeleteFileW(temporary);
        else if (FAILED(HvFile_ReplaceWithTemp(temporary, path)))
            hr = HV_E_CREATEFILE; // the temporary file is gone
    }
    CoTaskMemFree(data);
    return hr;
}
