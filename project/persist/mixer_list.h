// The mixer list of the project file: the audio properties chunk, then one node record chunk per mixer node.
// Two older forms are read: one with its own audio properties and node records (taken over on the current
// audio device), and the oldest, whose routing is not taken over.
#pragma once
#include "project/persist/file_stream.h"
#include "project/persist/mixer_records.h"

#include <stdint.h>

struct HVPROJECT;
struct HvTask;

HRESULT ProjectFile_WriteMixerList(HANDLE file, IHvFileStream* stream, HVPROJECT* project);
// The current form; a list that does not begin with the audio properties chunk goes to the older readers.
// The node records become the project's pending node stream.
HRESULT ProjectFile_ReadMixerList(HANDLE file, HvTask* task, IHvFileStream* stream, HVPROJECT* project,
                                  uint64_t dataSize);
HRESULT ProjectFile_ReadLegacyMixerList(HANDLE file, HvTask* task, IHvFileStream* stream, HVPROJECT* project,
                                        uint64_t dataSize);
HRESULT ProjectFile_ReadOlderMixerList(HANDLE file, IHvFileStream* stream, HVPROJECT* project,
                                       uint64_t dataSize);
// A chunk of the older form: the older audio properties (target HVPROJECTAUDIO*) or an older node record
// (target HVMIXERNODESTATE*); E_FAIL for any other id. *size: the data size in, the padded size out.
HRESULT ProjectFile_ReadLegacyMixerChunk(HANDLE file, IHvFileStream* stream, uint64_t* size, const GUID& id,
                                         void* target);
// Fences the stream to the chunk, skips it and answers E_UNEXPECTED.
HRESULT ProjectFile_SkipUnsupportedChunk(HANDLE file, IHvFileStream* stream, uint64_t* size);

// The older records.
HRESULT ProjectAudio_ReadLegacy(IStream* stream, HVPROJECTAUDIO* audio);
HRESULT MixerNodeState_ReadLegacy(IStream* stream, HVMIXERNODESTATE* state);
// Older records take the program's current audio device.
void ProjectAudio_AdoptCurrentDevice(HVPROJECTAUDIO* audio);
void MixerNodeState_AdoptCurrentDevice(HVMIXERNODESTATE* state, int deviceChanged);
