// A memory buffer attached to an open Win32 file handle, so that code which reads and writes a file in many
// small pieces (chunk headers, record fields, size patches) costs no system call per piece.
//
// While a buffer is attached, every access to the handle must go through the HvFileBuf_ functions below (the
// RIFF functions do): they keep one logical position and serve reads, writes and seeks from the buffer,
// touching the file only to refill or flush it. Without a buffer attached they are the plain Win32 calls.
// Direct Win32 use of the handle while attached needs HvFileBuf_Flush first.
//
// A failed flush (disk full) is remembered: every later write fails and HvFileBuf_Detach reports it, so that
// a writer cannot finish "successfully" with bytes missing.
#pragma once
#include "hvcore.h"

#define HVFILEBUF_DEFAULT_CAPACITY (256u * 1024u)

// Attaches a buffer of capacity bytes (0: the default) at the handle's current position. S_FALSE when a
// buffer is already attached (that one stays and the caller must not detach it), E_OUTOFMEMORY, E_INVALIDARG.
HVCORE_FN(HRESULT) HvFileBuf_Attach(HANDLE file, uint32_t capacity);
// Writes what is pending, leaves the handle's own position at the logical one and removes the buffer.
// HV_E_WRITE when any write through the buffer failed; S_FALSE when no buffer was attached.
HVCORE_FN(HRESULT) HvFileBuf_Detach(HANDLE file);
// Writes what is pending and drops what was read ahead, leaving the handle's own position at the logical one:
// direct Win32 calls on the handle are then exact. HV_E_WRITE when a write failed.
HVCORE_FN(HRESULT) HvFileBuf_Flush(HANDLE file);

// The Win32 calls of the same names, through the buffer when one is attached.
HVCORE_FN(BOOL) HvFileBuf_ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read);
HVCORE_FN(BOOL) HvFileBuf_WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written);
HVCORE_FN(BOOL)
HvFileBuf_SetFilePointerEx(HANDLE file, LARGE_INTEGER move, LARGE_INTEGER* position, DWORD method);
HVCORE_FN(BOOL) HvFileBuf_GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// Cuts the file at the logical position.
HVCORE_FN(BOOL) HvFileBuf_SetEndOfFile(HANDLE file);
