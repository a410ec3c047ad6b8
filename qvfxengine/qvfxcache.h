// The video plug-in cache "qvfx_plugin_cache.bin": what discovery learned of each binary, so that a binary
// whose path, size and modification time are unchanged is not loaded at start-up. The file is read once at
// the start of discovery into a table and written again at its end when a binary had to be loaded.
//
// Layout (little-endian): header {version 2, module count, LCID}; per module {int64 size, uint32 DOS date and
// time, uint32 record count, counted path}; per record a 192-byte block {context, major, minor, pixel formats,
// capability flags, thread safety, ten GUIDs, GUID count, plug-in index} and three counted texts (identifier,
// label, grouping). A counted text is a uint32 byte count (terminator included, 0 for none) and UTF-16LE.
#pragma once
#include <windows.h>

#include "qvfxengine/qvfxlist.h"

#include <stdint.h>

class CQvfxEngine;
class CQvfxModule;
class CQvfxPlugIn;

#define QVFX_CACHE_VERSION 2
#define QVFX_CACHE_BLOCK_SIZE 192
// What a reader believes of the file before it treats it as damaged.
#define QVFX_CACHE_MAX_MODULES 65536
#define QVFX_CACHE_MAX_TEXT_BYTES 65536

struct QvfxCacheModule {
    wchar_t* path;
    int64_t size;
    DWORD time;
    int64_t offset; // where the module record starts in the file
    uint32_t recordCount;
    QvfxPtrList<CQvfxPlugIn> records; // while the table is built for writing
};

struct QvfxCacheTable {
    QvfxPtrList<QvfxCacheModule> modules;
    LCID lcid;
    wchar_t path[MAX_PATH];
};

// The file's path in a folder (with trailing backslash).
bool QvfxCache_GetPath(const wchar_t* folder, wchar_t* path, int room);
// Size and DOS date-time word of a file now; false when it cannot be read.
bool QvfxCache_FileFacts(const wchar_t* path, int64_t* size, DWORD* time);

// Reads the table of the cache file in folder for the language. HV_E_OPENFILE when the file cannot be
// opened, HV_E_MALFORMED when it is damaged (counts, texts or records past belief); S_FALSE with an empty
// table for another version or language. *out is null on failure.
HRESULT QvfxCache_Read(const wchar_t* folder, LCID lcid, QvfxCacheTable** out);
void QvfxCache_Free(QvfxCacheTable* table);
// The entry of a path (exact comparison) whose size and time equal the file's on disk now.
QvfxCacheModule* QvfxCache_FindModule(QvfxCacheTable* table, const wchar_t* path);
// Makes the describe-pending records of an entry on the (unloaded) module and appends them to the list.
HRESULT QvfxCache_LoadModulePlugIns(QvfxCacheTable* table, QvfxCacheModule* entry, CQvfxModule* module,
                                    CQvfxEngine* engine, QvfxPtrList<CQvfxPlugIn>* list);
// Writes the file anew from the engine's records (and the binaries it refused, with no records) under the
// language; a temporary file replaces the old one only once it is complete.
HRESULT QvfxCache_Write(CQvfxEngine* engine, LCID lcid);
