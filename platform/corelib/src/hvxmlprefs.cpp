#include "hvcore/hvxmlprefs.h"

#include "hvcore/hvresult.h"

#include <windows.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace xmlprefs {

struct XmlPrefValue {
    bool binary = false;
    int32_t number = 0;
    std::vector<uint8_t> bytes;
};

const wchar_t kRoot[] = L"XMLPrefs";

std::wstring Escape(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

bool Unescape(const std::wstring& text, std::wstring* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'&') {
            *out += text[i];
            continue;
        }
        const size_t end = text.find(L';', i);
        if (end == std::wstring::npos) return false;
        const std::wstring entity = text.substr(i + 1, end - i - 1);
        if (entity == L"amp") *out += L'&';
        else if (entity == L"lt") *out += L'<';
        else if (entity == L"gt") *out += L'>';
        else if (entity == L"quot") *out += L'"';
        else return false;
        i = end;
    }
    return true;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// The value of attribute name in an element's opening tag text.
bool Attribute(const std::wstring& tag, const wchar_t* name, std::wstring* value) {
    const std::wstring key = std::wstring(L" ") + name + L"=\"";
    const size_t at = tag.find(key);
    if (at == std::wstring::npos) return false;
    const size_t start = at + key.size();
    const size_t end = tag.find(L'"', start);
    return end != std::wstring::npos && Unescape(tag.substr(start, end - start), value);
}

bool ParseValue(const std::wstring& type, const std::wstring& content, XmlPrefValue* value) {
    if (type == L"int") {
        if (content.empty() || content.size() > 11) return false;
        wchar_t* end = nullptr;
        const long long n = wcstoll(content.c_str(), &end, 10);
        if (*end || n < INT32_MIN || n > INT32_MAX) return false;
        value->number = static_cast<int32_t>(n);
        return true;
    }
    if (type == L"binary") {
        if (content.size() % 2) return false;
        value->binary = true;
        value->bytes.resize(content.size() / 2);
        for (size_t i = 0; i < value->bytes.size(); ++i) {
            const int high = HexDigit(content[2 * i]), low = HexDigit(content[2 * i + 1]);
            if (high < 0 || low < 0) return false;
            value->bytes[i] = static_cast<uint8_t>(high << 4 | low);
        }
        return true;
    }
    return false;
}

bool Parse(const std::wstring& text, std::map<std::wstring, XmlPrefValue>* values) {
    const std::wstring open = std::wstring(L"<") + kRoot + L">", close = std::wstring(L"</") + kRoot + L">";
    size_t at = text.find(open);
    const size_t end = text.rfind(close);
    if (at == std::wstring::npos || end == std::wstring::npos || end < at) return false;
    at += open.size();
    for (;;) {
        const size_t tag = text.find(L'<', at);
        if (tag == std::wstring::npos || tag >= end) return true;
        if (text.compare(tag, 6, L"<Pref ") != 0) return false;
        const size_t tagEnd = text.find(L'>', tag);
        const size_t valueEnd = text.find(L"</Pref>", tagEnd);
        if (tagEnd == std::wstring::npos || valueEnd == std::wstring::npos || valueEnd > end) return false;
        const std::wstring opening = text.substr(tag, tagEnd - tag);
        std::wstring name, type, content;
        if (!Attribute(opening, L"Name", &name) || !Attribute(opening, L"Type", &type)) return false;
        if (!Unescape(text.substr(tagEnd + 1, valueEnd - tagEnd - 1), &content)) return false;
        XmlPrefValue value;
        if (!ParseValue(type, content, &value)) return false;
        (*values)[name] = std::move(value);
        at = valueEnd + 7;
    }
}

} // namespace xmlprefs

using xmlprefs::XmlPrefValue;

struct CXMLPrefs::Impl {
    std::wstring path;
    std::map<std::wstring, XmlPrefValue> values;

    HRESULT Write() const {
        std::wstring text = std::wstring(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<") + xmlprefs::kRoot + L">\r\n";
        static const wchar_t kHex[] = L"0123456789ABCDEF";
        for (const auto& [name, value] : values) {
            text += L"  <Pref Name=\"" + xmlprefs::Escape(name) + L"\" Type=\"" + (value.binary ? L"binary" : L"int") + L"\">";
            if (value.binary)
                for (uint8_t b : value.bytes) {
                    text += kHex[b >> 4];
                    text += kHex[b & 15];
                }
            else
                text += std::to_wstring(value.number);
            text += L"</Pref>\r\n";
        }
        text += std::wstring(L"</") + xmlprefs::kRoot + L">\r\n";
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                              nullptr, nullptr);
        std::string utf8(bytes, '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr,
                            nullptr);
        const std::wstring temporary = path + L".new";
        HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE) return HV_HRESULT_FROM_WIN32(GetLastError());
        DWORD written = 0;
        const BOOL ok = WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) &&
                        written == utf8.size() && FlushFileBuffers(file);
        const DWORD error = ok ? 0 : GetLastError();
        CloseHandle(file);
        if (!ok || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            const DWORD failure = ok ? GetLastError() : error;
            DeleteFileW(temporary.c_str());
            return failure ? HV_HRESULT_FROM_WIN32(failure) : HV_E_WRITE;
        }
        return S_OK;
    }
};

void* CXMLPrefs::operator new(size_t bytes) {
    return ::operator new(bytes);
}

void CXMLPrefs::operator delete(void* block) {
    ::operator delete(block);
}

CXMLPrefs::CXMLPrefs() : m_impl(new Impl) {}

CXMLPrefs::~CXMLPrefs() {
    delete m_impl;
}

HRESULT CXMLPrefs::Init(const wchar_t* path) {
    m_impl->values.clear();
    m_impl->path.clear();
    if (!path || !*path || wcslen(path) >= MAX_PATH) return E_INVALIDARG;
    m_impl->path = path;
    return S_OK;
}

HRESULT CXMLPrefs::LoadPrefFile() {
    m_impl->values.clear();
    if (m_impl->path.empty()) return E_UNEXPECTED;
    HANDLE file = CreateFileW(m_impl->path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? S_FALSE : HV_HRESULT_FROM_WIN32(error);
    }
    LARGE_INTEGER size = {};
    // Layout files are a few kilobytes; anything past this is not one.
    constexpr LONGLONG kMaxBytes = 16 << 20;
    if (!GetFileSizeEx(file, &size) || size.QuadPart > kMaxBytes) {
        CloseHandle(file);
        return HV_E_MALFORMED;
    }
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    const BOOL ok = bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    if (!ok || read != bytes.size()) return HV_E_READ;
    size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const int chars = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + skip,
                                          static_cast<int>(bytes.size() - skip), nullptr, 0);
    if (chars <= 0) return HV_E_MALFORMED;
    std::wstring text(chars, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data() + skip, static_cast<int>(bytes.size() - skip), text.data(), chars);
    if (!xmlprefs::Parse(text, &m_impl->values)) {
        m_impl->values.clear();
        return HV_E_MALFORMED;
    }
    return S_OK;
}

HRESULT CXMLPrefs::GetPref(const wchar_t* name, int32_t* value, int32_t defaultValue) {
    if (!value) return E_POINTER;
    *value = defaultValue;
    if (!name) return E_INVALIDARG;
    const auto it = m_impl->values.find(name);
    if (it == m_impl->values.end() || it->second.binary) return S_FALSE;
    *value = it->second.number;
    return S_OK;
}

HRESULT CXMLPrefs::GetPrefBinaryEx(const wchar_t* name, void* buffer, uint32_t size, uint32_t* read) {
    if (read) *read = 0;
    if (!name || (!buffer && size)) return E_INVALIDARG;
    const auto it = m_impl->values.find(name);
    if (it == m_impl->values.end() || !it->second.binary) return HV_E_NOTFOUND;
    const size_t n = it->second.bytes.size() < size ? it->second.bytes.size() : size;
    if (n) memcpy(buffer, it->second.bytes.data(), n);
    if (read) *read = static_cast<uint32_t>(n);
    return S_OK;
}

HRESULT CXMLPrefs::SetPref(const wchar_t* name, int32_t value) {
    if (!name || !*name) return E_INVALIDARG;
    if (m_impl->path.empty()) return E_UNEXPECTED;
    XmlPrefValue& entry = m_impl->values[name];
    entry = {};
    entry.number = value;
    return m_impl->Write();
}

HRESULT CXMLPrefs::SetPrefBinary(const wchar_t* name, const void* data, uint32_t size) {
    if (!name || !*name || (!data && size)) return E_INVALIDARG;
    if (m_impl->path.empty()) return E_UNEXPECTED;
    XmlPrefValue& entry = m_impl->values[name];
    entry = {};
    entry.binary = true;
    entry.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return m_impl->Write();
}
