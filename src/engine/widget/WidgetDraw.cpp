/*
 * Small rectangle helpers and a keyed blit that centres a w x h box on a point, clips it, then
 * copies the matching part of the picture or stretches the whole picture into what is left.
 */
#include "engine/widget/WidgetDraw.h"

#include "engine/base/Util.h"

void ShiftRect(RECT* prc, int dx, int dy)
{
    prc->left += dx;
    prc->right += dx;
    prc->top += dy;
    prc->bottom += dy;
}

bool IsRectEmpty(const RECT& rc)
{
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

// The pops follow her, whom tuning values can carry as far away as any number.
void GetCentredClippedRects(float x, float y, int w, int h, RECT* prcSrc, RECT* prcDest)
{
    // Integer halving centres the box: w 5 at x 10 gives left 8, so the box covers columns 8 to
    // 12.
    GetClippedBltRects(FloatToInt(x) - w / 2, FloatToInt(y) - h / 2, w, h, prcSrc, prcDest);
}

BOOL BltCentred(IDirectDrawSurface7* lpDest, IDirectDrawSurface7* lpPicture, float x, float y, int w, int h,
                int nWidth, int nHeight, bool bSqueeze)
{
    RECT rcSrc, rcDest;
    GetCentredClippedRects(x, y, w, h, &rcSrc, &rcDest);
    if (bSqueeze) {
        // The clipped source is dropped, so the whole picture is stretched into the clipped
        // destination.
        rcSrc = RECT{0, 0, nWidth, nHeight};
    }
    return BltOk(lpDest, &rcDest, lpPicture, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
}
