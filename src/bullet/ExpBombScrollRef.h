// The handle by which an owner claims a pooled scrolling explosion. An explosion keeps a link to the
// handle that holds it and lets go of it when it stops, so the handle stands apart from both the
// scrolling explosion and the plain burst it is made of. Its operations live with the pool.
#pragma once
#include "platform/win/WinTypes.h"

class CExpBombScroll;

// A holder's claim on one pool element. The element is taken only when the holder explodes (or
// asks whether its explosion has finished) and is handed back once the burst begins. Without a
// free element the handle holds nothing: the explosion is skipped and counts as finished.
class CExpBombScrollRef {
public:
    CExpBombScrollRef() = default;
    // Frees the element but does not stop it: a waiting explosion still goes off.
    virtual ~CExpBombScrollRef();
    CExpBombScrollRef(const CExpBombScrollRef&) = delete;
    CExpBombScrollRef& operator=(const CExpBombScrollRef&) = delete;

    // The held element, taken from the pool when none is held; null when the pool has none.
    CExpBombScroll* Get();
    // Places, styles and starts the held (or a new) element: (x, y) y up, delay in ms.
    void Explode(float x, float y, DWORD dwDelay);
    BOOL IsFinished();
    // Forgets the element first, then stops it and frees it.
    void Release();

    CExpBombScroll* m_pElement = nullptr;
    int m_nStyle = 0;
};
