#include "project/persist/crc32.h"

namespace {

struct Crc32Table {
    uint32_t v[256];
    Crc32Table() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            v[i] = c;
        }
    }
};

} // namespace

uint32_t Crc32_Update(uint32_t crc, const void* bytes, size_t length) {
    static const Crc32Table table;
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t c = ~crc;
    for (size_t i = 0; i < length; ++i) c = table.v[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}
