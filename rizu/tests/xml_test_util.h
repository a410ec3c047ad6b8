// Helpers of the XML and preference tests: an error log made ready for a load, and whole-file access.
#pragma once

#include "hvtempfolder.h"
#include "rizu/hverrorlog.h"

#include <string>
#include <utility>
#include <vector>

namespace xmltest {

// An error log with its list, and its entries as (kind, text) pairs in order.
class ErrorList : public CHvErrorLog {
public:
    ErrorList() { Create(); }
    std::vector<std::pair<uint32_t, std::wstring>> Entries() const {
        std::vector<std::pair<uint32_t, std::wstring>> all;
        for (int i = 0; GetAt(i); ++i) all.emplace_back(GetAt(i)->m_kind, GetAt(i)->m_text.GetString());
        return all;
    }
};

std::string ReadFile(const std::wstring& path);
void WriteFile(const std::wstring& path, const std::string& bytes);

} // namespace xmltest
