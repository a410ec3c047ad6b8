// In-process drag and drop between framework windows, without OLE. A window that accepts drops registers a
// CHvDropTarget under a window property named after a numeric drop type; a CHvDropSource, driven by the
// dragging window's mouse handler, finds the target under the pointer by walking up the window hierarchy,
// keeps it informed (enter, over, leave) and at the end drops or cancels. The dragged object is any framework
// object with a virtual destructor; the source owns it while the drag lasts.
#pragma once

#include <windows.h>

#include <cstdint>

// Drop type 1 takes drags of every type.
#define HVDROP_TYPE_ANY 1
// No drop at the point (GetDropEffect).
#define HVDROP_EFFECT_NONE (-1)
// EndDrag without a target.
#define HVDROP_S_NOTARGET ((HRESULT)0x0004E001L)

// The dragged object: anything the source may delete.
class CHvDropData {
public:
    virtual ~CHvDropData() = default;
};

class CHvDropTarget;

class CHvDropSource {
public:
    explicit CHvDropSource(int dropType = HVDROP_TYPE_ANY) { Construct(dropType); }
    virtual ~CHvDropSource();
    CHvDropSource(const CHvDropSource&) = delete;
    CHvDropSource& operator=(const CHvDropSource&) = delete;

    void Construct(int dropType);
    // Takes the dragged object and makes the drag active; 0.
    HRESULT SetData(CHvDropData* data);
    // Finds the target under the client point of the window; TRUE when it accepts a drop there.
    BOOL UpdateTarget(HWND hwnd, POINT pt);
    // The current target's cursor for the last effect; 0 when inactive or without a target.
    intptr_t GetFeedback(intptr_t parameter);
    // Tells the current target of a move; its answer (0 without a target).
    HRESULT NotifyMove(HWND hwnd, POINT pt, DWORD keys);
    // Ends the drag: drops on (or cancels over) the current target and deletes the dragged object.
    HRESULT EndDrag(BOOL cancelled, HWND hwnd, POINT pt, DWORD keys, HWND* dropWindow);

    int GetDropType() const { return m_nDropType; }
    CHvDropTarget* GetTarget() const { return m_pTarget; }
    CHvDropData* GetData() const { return m_pData; }
    int GetLastEffect() const { return m_nLastEffect; }
    bool IsActive() const { return m_fActive != 0; }

    int32_t m_nDropType;
    CHvDropTarget* m_pTarget;
    POINT m_ptTargetOffset;
    int32_t m_nLastEffect;
    CHvDropData* m_pData;
    int32_t m_fActive;

private:
    void LeaveTarget();
};

class CHvDropTarget {
public:
    CHvDropTarget() { Construct(); }
    virtual ~CHvDropTarget() = default;

    // A part of the window with its own target may take the drag: *subTarget and its origin *offset.
    virtual int QueryDrop(POINT pt, CHvDropSource* source, CHvDropTarget** subTarget, POINT* offset);
    virtual int GetDropEffect(POINT pt, CHvDropSource* source);
    virtual intptr_t GetDragCursor(int effect, CHvDropSource* source, intptr_t parameter);
    virtual HRESULT OnDragMove(POINT pt, DWORD keys, CHvDropSource* source);
    // A negative HRESULT refuses the target.
    virtual HRESULT OnDragEnter(CHvDropSource* source, POINT pt);
    virtual HRESULT OnDragLeave(CHvDropSource* source);
    virtual HRESULT OnDrop(CHvDropSource* source, POINT pt, DWORD keys);
    virtual HRESULT OnDragCancel(CHvDropSource* source, HWND hwnd, POINT pt);
    virtual HRESULT OnAfterDrop(CHvDropSource* source, POINT pt, DWORD keys);

    void Construct() {
        m_hWndDrop = nullptr;
        m_fDropEnabled = 1;
    }
    // E_FAIL when the window property cannot be set.
    HRESULT Register(HWND hwnd, int dropType);
    HRESULT Unregister(HWND hwnd, int dropType);

    HWND m_hWndDrop;
    int32_t m_fDropEnabled;
};

// "DIVAZAZ-HVDROP<type>"
void HvDrop_FormatPropertyName(wchar_t* buffer, int size, int dropType);
// The window when the screen point lies in its window rectangle, else the window under the point.
HWND HvDrop_WindowFromPointOrSelf(POINT screen, HWND hwnd);
