// The engine's log lines: one CLog::Write per line with the writer's source file and line. Information lines
// use flag 4, the two mandated-parameter errors flag 1. A null log writes nothing.
#pragma once
#include "hvcore/hvclog.h"

#define QVFX_LOG(log, ...)                                                                                   \
    do {                                                                                                     \
        if (log) (log)->Write(HVLOG_LEVEL_INFO, __FILE__, __LINE__, __VA_ARGS__);                            \
    } while (0)
#define QVFX_LOG_ERROR(log, ...)                                                                             \
    do {                                                                                                     \
        if (log) (log)->Write(HVLOG_LEVEL_ERROR, __FILE__, __LINE__, __VA_ARGS__);                           \
    } while (0)

// How every engine log is opened: levels 1, 2 and 4 with source positions, bounded at 1 MB.
#define QVFX_LOG_FLAGS 0x10007u
#define QVFX_LOG_SIZE 0x100000
