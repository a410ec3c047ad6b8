// Helpers of the XML and preference tests: an error list, a temporary folder and whole-file access.
#pragma once

#include "rizu/hvxmlparser.h"

#include <string>
#include <utility>
#include <vector>

namespace xmltest {

class ErrorList : public IHvXMLErrorSink {
public:
    HRESULT AddXmlEntry(DWORD kind, const wchar_t* text) override {
        entries.emplace_back(kind, text);
        return S_OK;
    }
    std::vector<std::pair<DWORD, std::wstring>> entries;
};

// A fresh folder under the temporary folder, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

std::string ReadFile(const std::wstring& path);
void WriteFile(const std::wstring& path, const std::string& bytes);

} // namespace xmltest
