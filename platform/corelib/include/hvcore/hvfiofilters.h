// Building the file-type filters of the open dialogs, and the quick identification of media files.
#pragma once
#include "hvfio.h"

// A filter string is "description NUL patterns NUL ... NUL" with the program's own filters, a summary filter
// over the reader classes and one filter per reader class. Each filter remembers the index of the reader class
// it came from (-1 for the others).
struct IHvFioFilterBuilder2 : public IUnknown {
    // With exclude set, the summary filter and the reader filters leave media out.
    virtual HRESULT STDMETHODCALLTYPE ExcludeMedia(BOOL exclude) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddFilter(LPCWSTR description, LPCWSTR patterns) = 0;
    // One filter whose patterns are every extension of the reader classes; the description is used as it is.
    virtual HRESULT STDMETHODCALLTYPE AddSummaryFilter(LPCWSTR description, int style) = 0;
    // One filter per reader class: its name and its extensions.
    virtual HRESULT STDMETHODCALLTYPE AddReaderFilters(int style) = 0;
    virtual int STDMETHODCALLTYPE GetFilterCount() = 0;
    // The reader class index of a filter, -1 when it came from no reader class.
    virtual int STDMETHODCALLTYPE GetReaderIndex(int filter) = 0;
    // The length in characters of the whole string with its closing NULs.
    virtual int STDMETHODCALLTYPE GetStringLength() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetString(LPWSTR buffer, int cch) = 0;
};
__CRT_UUID_DECL(IHvFioFilterBuilder2, 0x5B7E9D32, 0x41A6, 0x4C0F, 0x8E, 0x27, 0x93, 0x1D, 0x6A, 0x44, 0xC8, 0x5B)

// Makes a filter builder over the manager's reader classes (creation value 16: media and projects; 256: only
// the filters given).
HVCORE_FN(HRESULT) HvFio_CreateFilterBuilder(IHvFileIOMgrForApp* manager, int creationValue,
                                             IHvFioFilterBuilder2** out);

// Whether the first bytes of an open file (read from offset 0; the position is kept) name a media format that
// the readers know at a glance: RIFF and Wave64, AIFF, MP3 with ID3, FLAC, Ogg, Matroska, MP4 and QuickTime,
// MPEG streams, and JPEG, PNG, GIF and BMP images.
HVCORE_FN(BOOL) HvIsQuicklyIdentifiableMediaFileFormat(HANDLE file);
