// Windows bitmap files as the surface loaders read them: CBmpLoader, the decoded picture that a
// surface's device context copies from, and the conversion of its colours to a surface's format.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/picture/BmpDecode.h"
#include "engine/picture/PixelPacker.h"
#include "platform/ddraw/DDraw.h"

#ifndef SRCCOPY
#define SRCCOPY 0x00CC0020u
#endif

class CBmpLoader {
public:
    CBmpLoader() = default;
    virtual ~CBmpLoader() { Release(); }

    // Reads the bitmap through the pack-aware file layer. 0 (and a debug message that says why)
    // when it cannot be opened or is refused.
    int Load(const char* pszPath);
    void Release();
    void GetSize(int* pnWidth, int* pnHeight) const;
    const BMPIMAGE& GetImage() const { return m_Image; }
    bool IsLoaded() const { return m_bLoaded; }

private:
    BMPIMAGE m_Image;
    bool m_bLoaded = false;
};

// The bitmap's size from its headers, read through the pack-aware file layer; -1 and -1 when it
// cannot be opened or its headers are refused.
void ReadBitmapFileSize(const char* pszPath, int* pnWidth, int* pnHeight);

// GDI-style companions of the loader.
int DeleteObject(CBmpLoader* pLoader);
// Copies into the surface behind a device context handed out by IDirectDrawSurface7::GetDC (only
// SRCCOPY). 0 for a null loader or a context that is not a surface's.
BOOL BitBlt(HDC hdcDest, int x, int y, int w, int h, CBmpLoader* pLoader, int sx, int sy, DWORD dwRop);
