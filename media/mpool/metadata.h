// Metadata containers of projects, tracks, events and media: GUID-keyed byte payloads.
#pragma once
#include "hvcore/hvlist.h"

#include <objidl.h>

struct GenericMetadataContainer {
    tHVLIST items; // MetadataItem
};

// A new empty container (tracks and events own one by pointer); null when memory is short.
GenericMetadataContainer* Metadata_Create();
// Frees the items and the container.
void Metadata_Destroy(GenericMetadataContainer* container);
// Sets up a zeroed container embedded in its owner, and releases it again.
HRESULT Metadata_Init(GenericMetadataContainer* container);
void Metadata_Release(GenericMetadataContainer* container);
// Frees every item; the container stays usable.
void Metadata_Clear(GenericMetadataContainer* container);
int Metadata_GetCount(const GenericMetadataContainer* container);
// Copies the payload of the GUID's item into destination (room *inoutSize bytes; null asks for the size only)
// and stores its size in *outSize. HV_E_NOTFOUND when no item has that GUID.
HRESULT Metadata_GetItem(const GenericMetadataContainer* container, const GUID& id, uint32_t* inoutSize,
                         void* destination, uint32_t* outSize);
// Replaces the item of that GUID; size 0 with no data removes it.
HRESULT Metadata_SetItem(GenericMetadataContainer* container, const GUID& id, uint32_t size,
                         const void* data);

// Writes the items from index first on, each as a 28-byte item header {int32 28, int32 100, GUID, int32
// payload size} followed by the payload.
HRESULT Metadata_WriteItems(const GenericMetadataContainer* container, IStream* stream, int first);
// Reads count items and sets each (a later item of the same GUID replaces an earlier one). An item header
// cut short gives HV_E_METAITEMSHORT, one whose first two words are not 28 and 100 HV_E_METAITEMBAD, a cut
// payload HV_E_READ; the items read before stay.
HRESULT Metadata_ReadItems(GenericMetadataContainer* container, IStream* stream, int count);
