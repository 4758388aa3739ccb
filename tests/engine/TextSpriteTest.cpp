/*
 * Draws text through the engine's sprite helpers on a device fixture, then reads the resulting
 * surfaces back pixel by pixel. Read locks a surface and copies each row into a flat array of
 * 16-bit values, stepping by the pitch rather than the width. ExtentOf measures the same string
 * with GDI so that surface sizes can be compared against it, and Colours reduces a picture to its
 * distinct values. The tests check font parameters, outlined and shadow text sizes and palettes,
 * clipping to the work surface, double-byte chunking, and that the writers leave the device
 * context's colour and font as they found them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/picture/SurfaceUtil.h"
#include "engine/picture/TextSprite.h"
#include "support/DeviceFixture.h"

namespace {

constexpr WORD kKey = 0x07E0;
constexpr WORD kWhite = 0xFFFF;
constexpr WORD kRed224 = 0xE000;
// The grey 0x7F packed into 5-6-5 fields: 0x7F>>3 is 15 for red and blue, and 0x7F>>2 is 31 for
// green, giving 15<<11 | 31<<5 | 15.
constexpr WORD kGrey7F = (0x7F >> 3) << 11 | (0x7F >> 2) << 5 | (0x7F >> 3);

struct PICTURE {
    int w = 0, h = 0;
    std::vector<WORD> px;
    // Row-major lookup into the flattened rows; the row index is widened to size_t before
    // multiplying.
    WORD At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

PICTURE Read(IDirectDrawSurface7* lpSurface)
{
    PICTURE pic;
    DDSURFACEDESC2 ddsd = {};
    ddsd.dwSize = sizeof(ddsd);
    // A failed lock records a test failure and returns an empty picture, so the later size checks
    // fail instead of reading surface memory.
    if (lpSurface->Lock(nullptr, &ddsd, DDLOCK_WAIT, nullptr) != DD_OK) {
        ADD_FAILURE() << "surface does not lock";
        return pic;
    }
    pic.w = static_cast<int>(ddsd.dwWidth);
    pic.h = static_cast<int>(ddsd.dwHeight);
    for (int y = 0; y < pic.h; y++) {
        // Rows are lPitch bytes apart, which can exceed the width times two, so each row is
        // addressed in bytes before being read as WORDs.
        const WORD* pRow = reinterpret_cast<const WORD*>(static_cast<const BYTE*>(ddsd.lpSurface) + y * ddsd.lPitch);
        pic.px.insert(pic.px.end(), pRow, pRow + pic.w);
    }
    // The lock must be undone before the surface is released or drawn to again.
    lpSurface->Unlock(nullptr);
    return pic;
}

SIZE ExtentOf(const char* pszText, int nHeight, const char* pszFace)
{
    HDC hdc = GetDC(nullptr);
    // Builds the font with the same helper the code under test uses, so the measured extent
    // matches what it draws.
    HFONT hFont = CreateTextFont(0, pszFace, nHeight, 0);
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    SIZE size = {};
    GetTextExtentPoint32A(hdc, pszText, static_cast<int>(std::strlen(pszText)), &size);
    // The old object is selected back before the font is deleted, because GDI objects should not
    // be deleted while still selected into a DC.
    SelectObject(hdc, hOld);
    DeleteObject(hFont);
    ReleaseDC(nullptr, hdc);
    return size;
}

std::set<WORD> Colours(const PICTURE& pic) { return std::set<WORD>(pic.px.begin(), pic.px.end()); }

using TextSpriteTest = CDeviceFixture;

TEST_F(TextSpriteTest, TextFontsAreMadeAsTheGameAsksForThem)
{
    // A negative height asks GDI for the character height rather than the cell height; the test
    // checks that it is passed through unchanged.
    HFONT hFont = CreateTextFont(0, FONT_MS_GOTHIC, -20, 0);
    ASSERT_NE(hFont, nullptr);
    LOGFONTA lf = {};
    ASSERT_EQ(GetObjectA(hFont, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, -20);
    // The expected raw LOGFONT fields are FW_NORMAL (400), SHIFTJIS_CHARSET (128), PROOF_QUALITY
    // (2) and FF_MODERN | FIXED_PITCH (49).
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfCharSet, 128);
    EXPECT_EQ(lf.lfQuality, 2);
    EXPECT_EQ(lf.lfPitchAndFamily, 49);
    EXPECT_STREQ(lf.lfFaceName, FONT_MS_GOTHIC);
    DeleteObject(hFont);
}

TEST_F(TextSpriteTest, AnEmptyOutlinedTextIsThreeByThreeKey)
{
    // A zero length still yields a surface: the 3 pixels of padding each way remain, all in the
    // key colour.
    IDirectDrawSurface7* lpSurface = CreateOutlinedTextSurface(g_lpD3DDevice, "", 0);
    ASSERT_NE(lpSurface, nullptr);
    const PICTURE pic = Read(lpSurface);
    EXPECT_EQ(pic.w, 3);
    EXPECT_EQ(pic.h, 3);
    EXPECT_EQ(Colours(pic), std::set<WORD>{kKey});
    lpSurface->Release();
}

TEST_F(TextSpriteTest, OutlinedTextIsWhiteRingedInRedOnTheKey)
{
    const char* pszText = "Zorva \x83\x65\x83\x4C\x83\x58\x83\x67";  // "Zorva テキスト"
    IDirectDrawSurface7* lpSurface =
        CreateOutlinedTextSurface(g_lpD3DDevice, pszText, static_cast<int>(std::strlen(pszText)));
    ASSERT_NE(lpSurface, nullptr);
    const PICTURE pic = Read(lpSurface);
    // Measured with a -16 UI Gothic font, the surface is the text extent plus 3 in each direction.
    const SIZE ext = ExtentOf(pszText, -16, FONT_UI_GOTHIC);
    EXPECT_EQ(pic.w, ext.cx + 3);
    EXPECT_EQ(pic.h, ext.cy + 3);
    EXPECT_EQ(Colours(pic), (std::set<WORD>{kKey, kRed224, kWhite}));
    for (int y = 0; y < pic.h; y++) {
        for (int x = 0; x < pic.w; x++) {
            const WORD c = pic.At(x, y);
            bool bNearWhite = false;
            // Examines each pixel's 3x3 neighbourhood, treating anything outside the picture as
            // key.
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    const int nx = x + dx, ny = y + dy;
                    const bool bInside = nx >= 0 && ny >= 0 && nx < pic.w && ny < pic.h;
                    const WORD n = bInside ? pic.At(nx, ny) : kKey;
                    bNearWhite = bNearWhite || n == kWhite;
                    // A white glyph pixel must never border the key directly, so red has to
                    // separate the two everywhere.
                    if (c == kWhite) {
                        EXPECT_NE(n, kKey) << "white at " << x << "," << y << " touches the key";
                    }
                }
            }
            // Every red pixel must touch some white one, so red appears only as the outline around
            // the text.
            if (c == kRed224) {
                EXPECT_TRUE(bNearWhite) << "red at " << x << "," << y << " is not part of a ring";
            }
        }
    }
    lpSurface->Release();
}

TEST_F(TextSpriteTest, ShadowTextIsTheCopiedRectangleInGreyAndColour)
{
    IDirectDrawSurface7* lpSurface =
        CreateShadowTextSurface(g_lpD3DDevice, "ABCD", 4, 15, 34, 30, RGB(255, 255, 255), 2);
    ASSERT_NE(lpSurface, nullptr);
    const PICTURE pic = Read(lpSurface);
    // Four characters at 15 each plus one gives 61, and 34 plus one gives 35.
    EXPECT_EQ(pic.w, 4 * 15 + 1);
    EXPECT_EQ(pic.h, 34 + 1);
    // Only the key, the packed grey and the requested white appear.
    EXPECT_EQ(Colours(pic), (std::set<WORD>{kKey, kGrey7F, kWhite}));
    lpSurface->Release();
}

TEST_F(TextSpriteTest, ShadowTextWiderThanTheWorkSurfaceIsCutAtItsEdge)
{
    const std::string text(60, 'W');
    IDirectDrawSurface7* lpSurface =
        CreateShadowTextSurface(g_lpD3DDevice, text.c_str(), 60, 15, 60, 30, RGB(255, 255, 255), 2);
    ASSERT_NE(lpSurface, nullptr);
    const PICTURE pic = Read(lpSurface);
    // Sixty characters at 15 each would need 60 * 15 + 1 = 901 pixels; the result is cut to the
    // work surface's fixed size instead.
    EXPECT_EQ(pic.w, SHADOW_TEXT_WORK_WIDTH);
    EXPECT_EQ(pic.h, SHADOW_TEXT_WORK_HEIGHT);
    lpSurface->Release();
}

TEST_F(TextSpriteTest, ChunksNeverCutADoubleByteCharacter)
{
    // With chunks of 2 bytes the first chunk would end on the lead byte of あ.
    const char* pszText = "a\x82\xA0";
    // The same text drawn in 2-byte and 3-byte chunks must give identical pixels, which holds only
    // if a chunk boundary is moved past the lead byte.
    IDirectDrawSurface7* lp2 = CreateShadowTextSurface(g_lpD3DDevice, pszText, 3, 8, 16, 16, RGB(255, 255, 255), 2);
    IDirectDrawSurface7* lp3 = CreateShadowTextSurface(g_lpD3DDevice, pszText, 3, 8, 16, 16, RGB(255, 255, 255), 3);
    ASSERT_NE(lp2, nullptr);
    ASSERT_NE(lp3, nullptr);
    EXPECT_EQ(Read(lp2).px, Read(lp3).px);
    lp2->Release();
    lp3->Release();
}

TEST_F(TextSpriteTest, WritersRestoreTheContext)
{
    IDirectDrawSurface7* lpSurface = CreateDevicePlaneSurface(g_lpD3DDevice, 64, 24, MEM_SYSTEM);
    ASSERT_NE(lpSurface, nullptr);
    FillSurfaceColor(lpSurface, 0.0f, 1.0f, 0.0f, nullptr);
    HDC hdc = nullptr;
    ASSERT_EQ(lpSurface->GetDC(&hdc), DD_OK);
    // The context's own mode and colour are set first, so the test can see whether the writers put
    // them back.
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(1, 2, 3));
    HFONT hFont = CreateTextFont(0, FONT_UI_GOTHIC, 14, 0);
    // DrawTextWithFont draws in its own colour and returns the text extent, whose height here
    // equals the font height of 14.
    const SIZE size = DrawTextWithFont(hdc, 0, 0, "Ab", 2, hFont, RGB(0, 0, 255));
    EXPECT_EQ(size.cy, 14);
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(GetTextColor(hdc), RGB(1, 2, 3));
    EXPECT_EQ(DrawGothicText(hdc, 20, 0, "Ab", 2, 14), 1);
    // Both left the stock font selected: selecting another gives it back.
    HGDIOBJ hPrevious = SelectObject(hdc, hFont);
    EXPECT_EQ(hPrevious, GetStockObject(SYSTEM_FONT));
    SelectObject(hdc, hPrevious);
    DeleteObject(hFont);
    // The DC must be released before Read can lock the surface.
    lpSurface->ReleaseDC(hdc);
    const std::set<WORD> colours = Colours(Read(lpSurface));
    EXPECT_TRUE(colours.count(0x001F));  // blue from DrawTextWithFont
    EXPECT_TRUE(colours.count(0x0000));  // RGB(1, 2, 3) truncates to black
    lpSurface->Release();
}

}  // namespace
