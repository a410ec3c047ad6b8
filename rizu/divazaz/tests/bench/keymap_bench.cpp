// Key lookup runs for every key press: prints the time of one lookup in a list of the size of a full key map.
#include "rizu/divazaz/hvkeymap.h"

#include "cratest/crash_guard.h"

#include <chrono>
#include <cstdio>
#include <vector>

int main() {
    cratest::InstallCrashGuard();
    std::vector<tHVKEYBINDING> rows;
    for (uint16_t k = 8; k < 256; ++k)
        for (uint16_t m : {0, FHK_SHIFT, FHK_CTRL, FHK_CTRL | FHK_SHIFT})
            rows.push_back({k, 0, m, static_cast<uint16_t>(k * 4 + m)});
    rows.push_back({HVKEY_TABLE_END, 0, 0, 0});
    tHVLIST* list = nullptr;
    if (FAILED(KeyMap_CreateFromDefaults(rows.data(), &list))) return 1;
    const int rounds = 2000000;
    unsigned sum = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        const tHVKEYBINDING* b = KeyMap_FindBinding(list, static_cast<uint16_t>(8 + i % 248), 0,
                                                    static_cast<uint16_t>((i & 3) << 1));
        if (b) sum += b->wCommand;
    }
    double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;
    std::printf("KeyMap_FindBinding: %d bindings, %.1f ns per lookup (checksum %u)\n", list->nItems, ns, sum);
    KeyMap_DestroyList(list, 1);
    return 0;
}
