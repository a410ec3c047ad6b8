// Work items that count themselves, for the event queue and event thread tests.
#pragma once

#include "rizu/hveventqueue.h"

#include <atomic>

struct CountedEvent : CHvThdEvent {
    CountedEvent(DWORD code, void* data, int id = 0) : CHvThdEvent(code, data), id(id) { ++alive; }
    ~CountedEvent() override { --alive; }
    int id;
    static inline std::atomic<int> alive{0};
};

inline int IdOf(CHvThdEvent* e) {
    return static_cast<CountedEvent*>(e)->id;
}
