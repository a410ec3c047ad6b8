// What the frame's OLE drop target reads from dragged data: the files of a shell drag (CF_HDROP) or the
// regions of a media file that an audio editor offers as a small XML document.
#pragma once
#include <windows.h>

#include "hvcore/hvlist.h"

struct IDataObject;
struct IDropTarget;
struct HvFrame;
struct IStream;

// The registered clipboard format of dragged regions.
#define HVREGIONS_FORMAT_NAME L"com.quenmark.crale.regions"
// Caller flag of open-list entries that come from a regions drop.
#define HVOPENLIST_F_REGIONDROP 0x10000u

// Adds one entry per file of a CF_HDROP block (without a time range); E_FAIL when the data offers none.
HRESULT FrameDrop_ReadFileList(IDataObject* data, tHVLIST** list);
// Adds one entry per region of the first regions document among the data's formats; E_FAIL when no format
// reads without failure.
HRESULT FrameDrop_ReadRegions(IDataObject* data, tHVLIST** list);
// Reads a regions document from UTF-16 text (a byte order mark is skipped) or a stream: E_FAIL without a
// MediaFileRegion element, E_UNEXPECTED without regions or with a file path that is not text.
HRESULT FrameDrop_ReadRegionsText(const wchar_t* text, tHVLIST** list);
HRESULT FrameDrop_ReadRegionsStream(IStream* stream, tHVLIST** list);

// A new drop target for the frame (one reference; its Release never frees it: the frame frees it with
// FrameDrop_DeleteTarget once revoked).
IDropTarget* FrameDrop_CreateTarget(HvFrame* frame);
void FrameDrop_DeleteTarget(IDropTarget* target);
