// The readers of pseudo media (META paths) and of nested projects are made by the libraries above the media
// pool; start-up hands their factories to the pool here. A kind whose factory is not installed is refused
// with E_NOTIMPL: its media stays offline with that error, never an online media without streams.
#pragma once
#include "hvcore/hvreadif.h"

#include <stdint.h>

struct MetaPathInfo;
struct MediaPool;

struct HvPseudoReaderFactories {
    // Subclips (META kind 3): the reader over the sources, the two attribute words of the last source (its
    // canWrite and classHasWriter), the sources' snapped starts and the snapped length.
    HRESULT (*subclipCreate)(const wchar_t* path, const MetaPathInfo* info, IHvReadFile** out, int* canWrite,
                             int* classHasWriter, int64_t sourceStart[2], int64_t* length, MediaPool* pool);
    // Generated video (META kind 1) and image sequences (kind 2).
    HRESULT (*generatorCreate)(const wchar_t* path, const MetaPathInfo* info, IHvReadFile** out, int* canWrite,
                               MediaPool* pool);
    HRESULT (*imageSequenceCreate)(const wchar_t* path, const MetaPathInfo* info, IHvReadFile** out,
                                   int* canWrite);
    // Project files as media: S_FALSE when the path is no project file.
    HRESULT (*nestedProjectOpen)(const wchar_t* path, IHvReadFile** out, int* canWrite, int* classHasWriter,
                                 int nestingDepth);
};

// Installs the factories (copied; null removes them all).
void Media_SetPseudoReaders(const HvPseudoReaderFactories* factories);
const HvPseudoReaderFactories& Media_GetPseudoReaders();
