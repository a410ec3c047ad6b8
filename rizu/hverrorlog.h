// CHvErrorLog collects the errors, warnings and notes that a load meets (a skin, a preference file, a chunk
// file), so that the caller can show, count or copy them afterwards. Entries stand in descending order of
// kind (information, warnings, errors); entries of one kind keep the order in which they were added. The log
// takes no lock: one thread fills it and reads it.
#pragma once

#include "hvcore/hvlang.h"
#include "hvcore/hvlist.h"
#include "rizu/hvstring.h"

#define HVERRLOG_ERROR 1u
#define HVERRLOG_WARNING 2u
#define HVERRLOG_INFO 4u
#define HVERRLOG_ALL 0xFFFFFFFFu

class CHvErrorLogEntry {
public:
    CHvErrorLogEntry() : m_kind(0), m_messageId(0), m_helpTopic(0), m_extra(0) {}
    CHvErrorLogEntry(const CHvErrorLogEntry& other) = default;
    CHvErrorLogEntry& operator=(const CHvErrorLogEntry& other) = default;
    // Not virtual: the log frees its entries' blocks directly after releasing the text.
    ~CHvErrorLogEntry() = default;

    // All five fields equal, the texts compared case-sensitively.
    virtual bool IsEqual(const CHvErrorLogEntry& other) const;
    virtual bool IsLess(const CHvErrorLogEntry& other) const { return m_kind < other.m_kind; }
    virtual bool IsGreater(const CHvErrorLogEntry& other) const { return m_kind > other.m_kind; }

    uint32_t m_kind;      // HVERRLOG_* bits
    uint32_t m_messageId; // 0: the text is the message; else a language string formatting the text
    CHvString m_text;
    int32_t m_helpTopic;
    int32_t m_extra; // a caller value that only takes part in equality
};

class CHvErrorLog {
public:
    class iterator {
    public:
        iterator(int index, uint32_t mask, CHvErrorLogEntry* entry, const CHvErrorLog* log)
            : m_index(index), m_mask(mask), m_entry(entry), m_log(log) {}
        virtual ~iterator() = default;
        iterator(const iterator&) = default;
        iterator& operator=(const iterator&) = default;

        virtual CHvErrorLogEntry* Get() const { return m_entry; }
        virtual int GetIndex() const { return m_index; }
        virtual bool IsEqual(const iterator& other) const { return m_entry == other.m_entry; }
        virtual bool IsNotEqual(const iterator& other) const { return !IsEqual(other); }
        virtual iterator PostIncrement();
        virtual iterator& PreIncrement();

        CHvErrorLogEntry* operator->() const { return m_entry; }
        CHvErrorLogEntry& operator*() const { return *m_entry; }
        iterator& operator++() { return PreIncrement(); }
        iterator operator++(int) { return PostIncrement(); }
        bool operator==(const iterator& other) const { return IsEqual(other); }
        bool operator!=(const iterator& other) const { return IsNotEqual(other); }

    private:
        int m_index; // -1 at the end
        uint32_t m_mask;
        CHvErrorLogEntry* m_entry; // null at the end
        const CHvErrorLog* m_log;
    };

    CHvErrorLog();
    virtual ~CHvErrorLog();
    CHvErrorLog(const CHvErrorLog&) = delete;
    CHvErrorLog& operator=(const CHvErrorLog&) = delete;

    virtual HRESULT Create();
    virtual HRESULT Destroy();
    // Removes every entry, keeping the list. HV_S_NOTHINGDONE without a list or entries.
    virtual HRESULT Clear();
    // S_FALSE (adds nothing) when duplicates are not allowed and an equal entry exists.
    virtual HRESULT Add(uint32_t kind, uint32_t messageId, const wchar_t* text, int32_t helpTopic,
                        int32_t extra, BOOL allowDuplicate);
    virtual HRESULT RemoveAt(int index);
    virtual iterator Begin(uint32_t mask) const;
    virtual iterator End(uint32_t mask) const;
    virtual CHvErrorLogEntry* GetAt(int index) const;
    virtual int Count(uint32_t mask) const;
    // Kept for callers that pass their own arguments (the error-log dialog when it opens); does nothing.
    virtual int Reserved(void* a = nullptr, void* b = nullptr, void* c = nullptr, void* d = nullptr);
    // A new default entry in its own zero-filled heap block; null when out of memory.
    virtual CHvErrorLogEntry* NewEntry();
    // The first entry from start on whose kind shares a bit with the mask, walking up to the first gap.
    virtual CHvErrorLogEntry* FindNext(uint32_t mask, int start, int* outIndex) const;

    // Puts the matching entries on the clipboard as text, one line each ending in CR LF; message ids are
    // resolved with the language.
    HRESULT CopyToClipboard(HHVLANG language, uint32_t mask) const;

    // Convenience for loaders: an entry with message id 0, help topic 0, extra 0, duplicates allowed.
    HRESULT AddText(uint32_t kind, const wchar_t* text) { return Add(kind, 0, text, 0, 0, TRUE); }
    bool HasList() const { return HvList_IsListFast(&m_list) != 0; }

private:
    // Releases an entry's text and frees its block.
    static void FreeEntry(CHvErrorLogEntry* entry);

    tHVLIST m_list;
};
