// The built-in catalogue entries of the project model's records (see typed_chunk.h for their arguments).
#pragma once
#include "project/persist/project_file_ids.h"
#include "project/persist/typed_chunk.h"

const TypedChunkHandler* ProjectFile_ModelChunkHandlers(int* count);
