// What a rendered file says of the project that made it, read through the file's project-link metadata
// (IHvReadProjectLinkMeta): the project's path and data blocks by four-character kind.
#pragma once
#include "hvreadif.h"

typedef struct HVLINKPROJECTINFO {
    WCHAR szProjectPath[260];
    uint8_t* pData; // the data stream: blocks of {uint32 kind, uint32 size, bytes}, in the library's memory
    int32_t cbData;
} HVLINKPROJECTINFO;

// Fills the record from a file's metadata. *hasLink is 1 when the file names a project. A metadata object
// without the project-link interface is a file without a link (S_OK, *hasLink 0).
HVCORE_FN(HRESULT) ProjectLinkReadMeta_LoadInfo(IHvReadMeta* meta, HVLINKPROJECTINFO* info, BOOL* hasLink);
// The size of the data block of a kind ("amad" in memory order as a 32-bit code); with a buffer of room
// bytes its bytes too. HV_E_NOTFOUND when the link has no block of that kind.
HVCORE_FN(HRESULT)
ProjectLinkInfo_GetProjectData(const HVLINKPROJECTINFO* info, uint32_t kind, void* buffer, int room,
                               int* size);
HVCORE_FN(void) ProjectLinkReadMeta_FreeInfo(HVLINKPROJECTINFO* info);
