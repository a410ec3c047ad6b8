#include "rizu/hvdisctext.h"

#include <cwchar>

void HvDiscTextRecord::Construct() {
    for (int i = 0; i < kFields; ++i) {
        m_fields[i].clear();
        m_fields[i].reserve(static_cast<size_t>(kMaximum[i]));
    }
}

bool HvDiscTextRecord::Set(int index, const wchar_t* text) {
    const size_t length = text ? wcslen(text) : 0;
    const size_t maximum = static_cast<size_t>(kMaximum[index]);
    m_fields[index].assign(text ? text : L"", length < maximum ? length : maximum);
    return length > maximum;
}
