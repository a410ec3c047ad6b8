// The engine's strings: every text the engine, its records, modules and property sets copy lives in the
// engine's private heap. Also the length-prefixed UTF-16 field of the engine's binary streams, the text forms
// of boolean and image values, and the conversions at the plug-in boundary (UTF-8 and the ANSI code page).
#pragma once
#include <windows.h>
#include <objidl.h>

#include <stdint.h>

// Zero-filled blocks of the engine's private heap (made on first use, destroyed by QvfxHeap_Destroy at
// engine shutdown). Null when memory runs out.
void* QvfxAlloc(size_t bytes);
void QvfxFree(void* block);
// Frees *block (when not null) and clears the pointer, so that a second call does nothing.
void QvfxHeap_Free(void** block);
// Destroys the heap and everything in it; the next allocation makes a new one.
void QvfxHeap_Destroy();
// Bytes copied into the heap so far, for diagnostics only (not synchronised).
size_t QvfxHeap_Tally();

// A private-heap copy; null for a null text or when memory runs out.
wchar_t* QvfxStrDup(const wchar_t* text);
// The same into *out; E_OUTOFMEMORY when a non-null text could not be copied.
HRESULT QvfxStrDupStatus(wchar_t** out, const wchar_t* text);
// Frees the field's copy and sets the field to null.
void QvfxFreeString(wchar_t** field);
// Replaces the field's copy with a copy of text (null clears it); false when the copy failed.
bool QvfxReplaceString(wchar_t** field, const wchar_t* text);
// A private-heap copy of an 8-bit text; null for null or when memory runs out.
char* QvfxStrDupA(const char* text);
// Copies of 8-bit texts: from UTF-8, and from the ANSI code page cut to maxChars characters. Null for null
// or a text that does not convert.
wchar_t* QvfxStrDupUtf8(const char* text);
wchar_t* QvfxStrDupAnsi(const char* text, int maxChars);
// Converts from the ANSI code page into a caller's buffer (cut, always terminated); false when it fails or
// the text is empty.
bool QvfxAnsiToWide(const char* text, wchar_t* buffer, int room);
// A wide text in the ANSI code page into a caller's buffer (cut to room - 1 characters).
void QvfxWideToAnsi(const wchar_t* text, char* buffer, int room);

// A UTF-8 copy that a property set or a parameter keeps and replaces at the next request.
struct QvfxUtf8Cache {
    char* text = nullptr;
    // Converts wide into the cache and returns it; "" (never null) for a missing text or no memory.
    const char* Set(const wchar_t* wide);
    void Free();
};

// Whole writes and reads: a short write is STG_E_MEDIUMFULL, a short read HV_E_READ.
HRESULT QvfxWriteExact(IStream* stream, const void* data, ULONG size);
HRESULT QvfxReadExact(IStream* stream, void* data, ULONG size);

// Length-prefixed field: 32-bit byte count (terminator included), then the UTF-16 text with its
// terminator; count 0 for a null text.
uint32_t QvfxStringFieldSize(const wchar_t* text);
HRESULT QvfxWriteString(IStream* stream, const wchar_t* text);
// Reads a field into a private-heap copy (null for count 0). fieldSize (may be null) receives count + 4.
// A count above limit gives E_FAIL; a short read gives the read's failure or HV_E_READ; a text whose last
// unit is not 0 gives E_FAIL.
HRESULT QvfxReadString(IStream* stream, wchar_t** out, uint32_t* fieldSize, uint32_t limit);

// 1 for "true", "t" or "1" compared without case, else 0.
int QvfxTextToBool(const wchar_t* text);
// Decodes standard base64, skipping every character outside the alphabet ("=" and line breaks too). The
// buffer must hold length x 3 / 4 bytes (HV_E_PATHTOOLONG otherwise); *size receives the bytes produced.
HRESULT QvfxDecodeBase64(const wchar_t* text, int length, uint8_t* buffer, int* size);
// The image of an image value text: base64 of {int32 0, int32 width, int32 height, width x height 32-bit
// pixels, rows in bitmap order}. A new 32-bit bitmap (HvDibFree), or null.
BITMAPINFOHEADER* QvfxImageFromText(const wchar_t* text);
