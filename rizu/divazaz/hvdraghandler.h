// The application's message hook: the object the framework message loop consults while a drag or an
// auto-scroll wants to see messages (and idle turns) first.
#pragma once

#include <windows.h>

class CHvDragHandler {
public:
    virtual ~CHvDragHandler() = default;
    // Called with a retrieved message (at most once per 100 ms of message traffic) and with null when the
    // queue is empty; nonzero when it handled the message (with null: the idle turn ends without waiting).
    virtual int OnDragTimer(MSG* msg) { return 0; }

    // The value stored with the hook when it is made the application's message hook.
    LONG_PTR m_hookValue = 0;
};
