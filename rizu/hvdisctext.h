// The identification texts of a disc that the burning code hands to the disc multiplexer: eleven texts, each
// with its own maximum length. A longer text keeps its beginning and the setter says it was cut.
#pragma once

#include <string>

class HvDiscTextRecord {
public:
    static constexpr int kFields = 11;
    static constexpr int kMaximum[kFields] = {260, 260, 260, 30, 30, 126, 126, 30, 64, 30, 32};

    HvDiscTextRecord() { Construct(); }
    void Construct();

    // Each returns true when the text was longer than the field's maximum and was cut.
    bool SetField1(const wchar_t* text) { return Set(0, text); }
    bool SetField2(const wchar_t* text) { return Set(1, text); }
    bool SetField3(const wchar_t* text) { return Set(2, text); }
    bool SetField4(const wchar_t* text) { return Set(3, text); }
    bool SetField5(const wchar_t* text) { return Set(4, text); }
    bool SetField6(const wchar_t* text) { return Set(5, text); }
    bool SetField7(const wchar_t* text) { return Set(6, text); }
    bool SetField8(const wchar_t* text) { return Set(7, text); }
    bool SetField9(const wchar_t* text) { return Set(8, text); }
    bool SetField10(const wchar_t* text) { return Set(9, text); }
    bool SetField11(const wchar_t* text) { return Set(10, text); }
    // Field 1 to 11.
    const std::wstring& Field(int number) const { return m_fields[number - 1]; }

private:
    bool Set(int index, const wchar_t* text);
    std::wstring m_fields[kFields];
};
