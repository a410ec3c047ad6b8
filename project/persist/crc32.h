// The table-driven reflected CRC-32 (polynomial 0xEDB88320) over a byte buffer, chained from a previous value.
#pragma once
#include <stddef.h>
#include <stdint.h>

uint32_t Crc32_Update(uint32_t crc, const void* bytes, size_t length);
