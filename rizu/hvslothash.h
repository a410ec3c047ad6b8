// CHvSlotHash: the framework's open-addressing hash table over a core-library list. Entries hold a key, a
// state byte (0 empty, 1 deleted, 2 used) and a value. A probe starts at the key's hash modulo the table size
// and moves on by 1, 3, 5 ... entries, wrapping; a lookup ends at the first empty entry. Before an insert the
// table is rebuilt at the size the core library's HvSlotHash_GetAdjustedTableSize gives when half its size is
// below used + deleted + 1. Keys and values are moved as bytes when the table is rebuilt.
//
// Traits: static uint32_t Hash(const K&); static bool Equal(const K&, const K&); static void Copy(K* slot,
// const K& key) (constructs a key in an empty slot); static void Release(K* slot).
#pragma once

#include "hvcore/hvlist.h"
#include "hvcore/hvslothash.h"

#include <cstdint>
#include <cstring>

enum : uint8_t { HVSLOT_EMPTY = 0, HVSLOT_DELETED = 1, HVSLOT_USED = 2 };

template <class K, class V, class Traits> class CHvSlotHash {
public:
    struct Entry {
        K key;
        uint8_t state;
        V value;
    };

    explicit CHvSlotHash(uint32_t listFlags = 0x40000004) : m_flags(listFlags) {
        std::memset(&m_list, 0, sizeof m_list);
    }
    ~CHvSlotHash() { Clear(true); }
    CHvSlotHash(const CHvSlotHash&) = delete;
    CHvSlotHash& operator=(const CHvSlotHash&) = delete;

    int GetSize() const { return HvList_IsListFast(&m_list) ? m_list.nItems : 0; }
    int GetUsed() const { return m_used; }
    int GetDeleted() const { return m_deleted; }
    Entry* GetEntry(int index) const { return reinterpret_cast<Entry*>(m_list.pItems) + index; }

    // The value stored under the key, or null.
    V* Find(const K& key) const {
        const int at = Locate(key);
        return at >= 0 ? &GetEntry(at)->value : nullptr;
    }

    // Stores the value under a key that is not yet in the table (growing it first when needed); *out gets the
    // stored value.
    HRESULT Insert(const K& key, const V& value, V** out = nullptr) {
        if (out) *out = nullptr;
        const int size = GetSize();
        if (size == 0 || size / 2 < m_used + m_deleted + 1) {
            HRESULT hr = Rebuild(HvSlotHash_GetAdjustedTableSize(m_used, 1, size));
            if (FAILED(hr)) return hr;
        }
        const int n = GetSize();
        int at = static_cast<int>(Traits::Hash(key) % static_cast<uint32_t>(n));
        int reuse = -1;
        for (int step = 1, probes = 0; probes < n; ++probes, at = (at + step) % n, step += 2) {
            Entry* e = GetEntry(at);
            if (e->state == HVSLOT_EMPTY) break;
            if (e->state == HVSLOT_DELETED) {
                if (reuse < 0) reuse = at;
            } else if (Traits::Equal(e->key, key)) {
                return E_INVALIDARG;
            }
        }
        if (reuse >= 0) {
            at = reuse;
            --m_deleted;
        } else if (GetEntry(at)->state != HVSLOT_EMPTY) {
            return E_UNEXPECTED;
        }
        Entry* e = GetEntry(at);
        Traits::Copy(&e->key, key);
        e->value = value;
        e->state = HVSLOT_USED;
        ++m_used;
        if (out) *out = &e->value;
        return S_OK;
    }

    // Marks the key's entry deleted and releases its key; false when the key is not there.
    bool Remove(const K& key) {
        const int at = Locate(key);
        if (at < 0) return false;
        Entry* e = GetEntry(at);
        Traits::Release(&e->key);
        e->state = HVSLOT_DELETED;
        --m_used;
        ++m_deleted;
        return true;
    }

    // Releases every key; destroy also frees the table, else its entries are only emptied.
    void Clear(bool destroy) {
        const int size = GetSize();
        for (int i = 0; i < size; ++i) {
            Entry* e = GetEntry(i);
            if (e->state == HVSLOT_USED) Traits::Release(&e->key);
            if (!destroy) std::memset(static_cast<void*>(e), 0, sizeof(Entry));
        }
        if (destroy && HvList_IsListFast(&m_list)) HvList_Destroy(&m_list);
        m_used = m_deleted = 0;
    }

    // Rebuilds the table at a new size, moving the used entries; deleted entries disappear.
    HRESULT Rebuild(int size) {
        if (size <= 0) return E_INVALIDARG;
        tHVLIST fresh;
        std::memset(&fresh, 0, sizeof fresh);
        HRESULT hr = HvList_CreateExZ(&fresh, sizeof(Entry), size, 16, m_flags | 0x8, nullptr, 0, nullptr);
        if (SUCCEEDED(hr)) hr = HvList_ArrayForceItemCount(&fresh, size, 0);
        if (FAILED(hr)) {
            if (HvList_IsListFast(&fresh)) HvList_Destroy(&fresh);
            return hr;
        }
        const int oldSize = GetSize();
        for (int i = 0; i < oldSize; ++i) {
            Entry* e = GetEntry(i);
            if (e->state != HVSLOT_USED) continue;
            int at = static_cast<int>(Traits::Hash(e->key) % static_cast<uint32_t>(size));
            Entry* items = reinterpret_cast<Entry*>(fresh.pItems);
            for (int step = 1; items[at].state != HVSLOT_EMPTY; at = (at + step) % size, step += 2) {
            }
            std::memcpy(static_cast<void*>(&items[at]), static_cast<const void*>(e), sizeof(Entry));
        }
        if (HvList_IsListFast(&m_list)) HvList_Destroy(&m_list);
        m_list = fresh;
        m_deleted = 0;
        return S_OK;
    }

private:
    int Locate(const K& key) const {
        const int n = GetSize();
        if (n == 0 || m_used == 0) return -1;
        int at = static_cast<int>(Traits::Hash(key) % static_cast<uint32_t>(n));
        for (int step = 1, probes = 0; probes < n; ++probes, at = (at + step) % n, step += 2) {
            const Entry* e = GetEntry(at);
            if (e->state == HVSLOT_EMPTY) return -1;
            if (e->state == HVSLOT_USED && Traits::Equal(e->key, key)) return at;
        }
        return -1;
    }

    tHVLIST m_list;
    int m_used = 0;
    int m_deleted = 0;
    uint32_t m_flags;
};

// Keys that are plain pointers: the hash is the pointer's low 32 bits.
struct CHvSlotHashPointerTraits {
    static uint32_t Hash(const void* key) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key)); }
    static bool Equal(const void* a, const void* b) { return a == b; }
    static void Copy(const void** slot, const void* key) { *slot = key; }
    static void Release(const void** slot) { *slot = nullptr; }
};
