// Shared helpers of the mixer files: the preference callback the program registers, and enumerators.
#pragma once
#include <objidl.h>

#include <stdint.h>

#include <vector>

struct IHVMixer;

namespace hvmix {

// Asks the registered preference callback for an engine property; false when it does not answer.
bool Prefs_Ask(IHVMixer* mixer, int32_t id, void* value, int size);
// An enumerator that hands out the items (it takes over the references of the vector).
HRESULT CreateUnknownEnum(std::vector<IUnknown*> items, IEnumUnknown** out);

} // namespace hvmix
