// CHvListEx: the framework's typed list over the core library's list. The item count and the item pointer
// are cached beside the core list record so that reading items is a plain array access; both are refreshed
// after every change. Items are 8 bytes: a CHvString (constructed and released by the list), a pointer, or
// another plain 8-byte value (copied and dropped as bytes).
#pragma once

#include "hvcore/hvlist.h"
#include "rizu/hvstring.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

template <class T> class CHvListEx {
    static_assert(sizeof(T) == 8, "list items are 8 bytes");
    static_assert(std::is_same_v<T, CHvString> || std::is_trivially_copyable_v<T>,
                  "items are strings or plain 8-byte values");
    static constexpr bool kStrings = std::is_same_v<T, CHvString>;

public:
    static constexpr uint32_t kCreateFlags = 0x4000000C;

    CHvListEx() { Init(); }
    ~CHvListEx() { RemoveAll(); }
    CHvListEx(const CHvListEx&) = delete;
    CHvListEx& operator=(const CHvListEx&) = delete;

    void Init() {
        m_nCount = 0;
        m_pItems = nullptr;
        std::memset(&m_list, 0, sizeof(m_list));
    }

    void RefreshCache() {
        if (HvList_IsListFast(&m_list)) {
            m_nCount = m_list.nItems;
            m_pItems = m_nCount > 0 ? reinterpret_cast<T*>(m_list.pItems) : nullptr;
        } else {
            m_nCount = 0;
            m_pItems = nullptr;
        }
    }

    int GetCount() const { return m_nCount; }
    T* GetData() const { return m_pItems; }
    T* GetAt(int index) const { return m_pItems + index; }
    T& operator[](int index) const { return m_pItems[index]; }
    tHVLIST* GetList() { return &m_list; }
    const tHVLIST* GetList() const { return &m_list; }

    // Inserts n copies of value at index (index up to the count). E_INVALIDARG for an index outside the list.
    HRESULT InsertAt(const T& value, int index, int n = 1) {
        if (index < 0 || index > m_nCount || n < 0) return E_INVALIDARG;
        if (n == 0) return S_OK;
        // The value may be an item of this very list, whose array the growth below can move.
        alignas(T) unsigned char copy[sizeof(T)];
        if constexpr (kStrings)
            reinterpret_cast<CHvString*>(copy)->CopyConstruct(value);
        else
            std::memcpy(copy, &value, sizeof(T));
        HRESULT hr = S_OK;
        if (!HvList_IsListFast(&m_list)) {
            std::memset(&m_list, 0, sizeof(m_list));
            hr = HvList_CreateExZ(&m_list, sizeof(T), n > 10 ? n : 10, 10, kCreateFlags, nullptr, 0, nullptr);
        }
        int oldCount = m_nCount;
        if (SUCCEEDED(hr)) {
            hr = HvList_ArrayForceItemCount(&m_list, oldCount + n, 0);
            RefreshCache();
        }
        if (SUCCEEDED(hr)) {
            if (index < oldCount)
                std::memmove(static_cast<void*>(m_pItems + index + n),
                             static_cast<const void*>(m_pItems + index),
                             sizeof(T) * static_cast<size_t>(oldCount - index));
            for (int i = 0; i < n; ++i) {
                void* slot = m_pItems + index + i;
                if constexpr (kStrings)
                    static_cast<CHvString*>(slot)->CopyConstruct(*reinterpret_cast<CHvString*>(copy));
                else
                    std::memcpy(slot, copy, sizeof(T));
            }
        }
        if constexpr (kStrings) reinterpret_cast<CHvString*>(copy)->Release();
        return hr;
    }

    HRESULT Append(const T& value, int n = 1) { return InsertAt(value, m_nCount, n); }

    // Removes n items from index (n below 0: to the end; below 1: nothing); returns the new count.
    int RemoveAt(int index, int n = 1) {
        if (!HvList_IsListFast(&m_list)) return m_nCount;
        if (index < 0 || index >= m_nCount) return m_nCount;
        if (n < 0 || n > m_nCount - index) n = m_nCount - index;
        if (n < 1) return m_nCount;
        if constexpr (kStrings)
            for (int i = index; i < index + n; ++i) m_pItems[i].Release();
        HvList_DeleteList(&m_list, index, n, 0);
        RefreshCache();
        return m_nCount;
    }

    // Removes every item and destroys the core list; the next insertion creates it again.
    void RemoveAll() {
        RemoveAt(0, -1);
        HvList_Destroy(&m_list);
        RefreshCache();
    }

    // Removes everything and makes the core list again with the given room, growth and flags (| 0x0C).
    HRESULT Recreate(int capacity, int growth, uint32_t flags) {
        RemoveAll();
        HRESULT hr = HvList_Recreate(&m_list, sizeof(T), capacity, growth, flags);
        RefreshCache();
        return hr;
    }

private:
    int32_t m_nCount;
    T* m_pItems;
    tHVLIST m_list;
};
