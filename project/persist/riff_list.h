// Writing one list chunk of the project file around its members.
#pragma once
#include "hvcore/hvriff.h"

#include <windows.h>

namespace projectfile {

// Starts a list, runs members(), completes the list; the first failure is returned.
template <typename Members> HRESULT WriteList(HANDLE file, const GUID& listType, Members members) {
    uint64_t location;
    HRESULT hr = riff64_PrepareList(file, &listType, &location);
    if (SUCCEEDED(hr)) hr = members();
    if (SUCCEEDED(hr)) hr = riff64_CompleteChunk(file, location);
    return hr;
}

} // namespace projectfile
