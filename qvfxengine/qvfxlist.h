// A typed view of the core library's pointer list, the collection the engine keeps its records, modules,
// parameters and keys in.
#pragma once
#include "hvcore/hvlist.h"

template <class T>
class QvfxPtrList {
public:
    HRESULT Create(int capacity = 8) {
        if (Exists()) return S_OK;
        return HvList_CreatePtrList(&list_, capacity, capacity);
    }
    void Destroy() {
        if (Exists()) HvList_Destroy(&list_);
        list_ = tHVLIST{};
    }
    bool Exists() const { return list_.cbItem != 0; }
    int Count() const { return Exists() ? list_.nItems : 0; }
    T* At(int index) const {
        if (index < 0 || index >= Count()) return nullptr;
        return reinterpret_cast<T* const*>(list_.pItems)[index];
    }
    T* Last() const { return At(Count() - 1); }
    // index -1 appends. Creates the list on first use.
    HRESULT Insert(int index, T* item) {
        HRESULT hr = Create();
        if (FAILED(hr)) return hr;
        return HvList_InsertList(&list_, index, &item, 1);
    }
    HRESULT Append(T* item) { return Insert(-1, item); }
    void RemoveAt(int index) {
        if (index >= 0 && index < Count()) HvList_DeleteList(&list_, index, 1, 0);
    }
    int IndexOf(const T* item) const {
        for (int i = 0; i < Count(); ++i)
            if (At(i) == item) return i;
        return -1;
    }
    bool Remove(const T* item) {
        const int index = IndexOf(item);
        RemoveAt(index);
        return index >= 0;
    }

private:
    tHVLIST list_{};
};
