// CXMLPrefs: a small file of named values (integers and binary blocks) kept as XML, for files a user moves
// between machines, such as window layouts. Every change is written through at once, by writing a new file
// beside the old one and replacing it, so a failed write never leaves a half-written file in its place.
#pragma once
#include "hvcore.h"

class HVCORE_API CXMLPrefs {
public:
    static void* operator new(size_t bytes);
    static void operator delete(void* block);

    CXMLPrefs();
    ~CXMLPrefs();
    CXMLPrefs(const CXMLPrefs&) = delete;
    CXMLPrefs& operator=(const CXMLPrefs&) = delete;

    // Names the file (at most MAX_PATH - 1 characters); E_INVALIDARG for none or a longer one. The values are
    // emptied.
    HRESULT Init(const wchar_t* path);
    // Reads the file: S_OK; S_FALSE when it does not exist yet (an empty, new file); the open failure; or
    // HV_E_MALFORMED when it is not a file of this kind (the values stay empty).
    HRESULT LoadPrefFile();
    // An integer value: S_OK, or S_FALSE with the default when the name is absent or not an integer.
    HRESULT GetPref(const wchar_t* name, int32_t* value, int32_t defaultValue);
    // A binary value into buffer (at most size bytes; *read the bytes copied): S_OK; HV_E_NOTFOUND when the
    // name is absent or not binary.
    HRESULT GetPrefBinaryEx(const wchar_t* name, void* buffer, uint32_t size, uint32_t* read);
    // Set a value and write the file.
    HRESULT SetPref(const wchar_t* name, int32_t value);
    HRESULT SetPrefBinary(const wchar_t* name, const void* data, uint32_t size);

private:
    struct Impl;
    Impl* m_impl;
};
