/*
 * Tests glyph bitmaps that are rendered from a font at a chosen number of grey levels, and the
 * cache that keys them by the first character of a text. The fixture makes a 24-pixel font before
 * each test and deletes it after. Greys copies a glyph into a 32-bit top-down DIB section, so each
 * pixel can be read and checked as grey. The tests cover the level ramp, creation and re-creation,
 * the inputs that render nothing, and how one- and two-byte characters become keys.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "engine/widget/AntiCharBmp.h"
#include "engine/picture/TextSprite.h"

namespace {

class AntiCharTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cut-scene font: 18 points at 96 pixels per inch.
        m_hFont = CreateTextFont(0, FONT_UI_GOTHIC, -MulDiv(18, 96, 72), 0);
        ASSERT_NE(m_hFont, nullptr);
    }
    void TearDown() override { DeleteObject(m_hFont); }

    // The glyph's bitmap as 8-bit greys (from its RGB565 pixels).
    static std::vector<int> Greys(const CAntiCharBmp& glyph)
    {
        // A bare BITMAPINFOHEADER is enough because a 32-bit BI_RGB DIB has no colour table. The
        // zeroed buffer leaves biCompression as BI_RGB.
        std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER));
        BITMAPINFO* pbmi = reinterpret_cast<BITMAPINFO*>(header.data());
        pbmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        pbmi->bmiHeader.biWidth = glyph.GetWidth();
        // A negative height makes the DIB top-down, so index i is row i / width and column i %
        // width, counted from the top.
        pbmi->bmiHeader.biHeight = -glyph.GetHeight();
        pbmi->bmiHeader.biPlanes = 1;
        pbmi->bmiHeader.biBitCount = 32;
        void* pv = nullptr;
        HBITMAP hDib = CreateDIBSection(nullptr, pbmi, DIB_RGB_COLORS, &pv, nullptr, 0);
        HDC hdc = CreateCompatibleDC(nullptr);
        HGDIOBJ hOld = SelectObject(hdc, hDib);
        // BitBlt from the glyph's DC converts its pixels into the 32-bit layout of the section.
        BitBlt(hdc, 0, 0, glyph.GetWidth(), glyph.GetHeight(), glyph.GetDC(), 0, 0, SRCCOPY);
        std::vector<int> out;
        const uint32_t* p = static_cast<const uint32_t*>(pv);
        for (int i = 0; i < glyph.GetWidth() * glyph.GetHeight(); i++) {
            // Each 32-bit pixel is 0x00RRGGBB. A grey needs equal red and blue, while green is
            // compared on its top five bits only.
            const int r = (p[i] >> 16) & 0xFF, g = (p[i] >> 8) & 0xFF, b = p[i] & 0xFF;
            EXPECT_EQ(r, b);
            EXPECT_EQ(r >> 3, g >> 3);  // greys of a 565 bitmap: red and blue of 5 bits, green of 6
            // Green stands for the grey because it carries the most bits in 565.
            out.push_back(g);
        }
        SelectObject(hdc, hOld);
        DeleteDC(hdc);
        DeleteObject(hDib);
        return out;
    }

    HFONT m_hFont = nullptr;
};

TEST(AntiCharRamp, LevelsRunFromBlackToTheMaximum)
{
    // A GGO format gives 2, 5, 17 or 65 levels, and any other value gives 0. GetLevelGrey scales
    // level * max / (count - 1) with truncation: level 1 of 17 gives 255 / 16 = 15.9, which
    // becomes 15, and level 8 gives 127.5, which becomes 127.
    EXPECT_EQ(CAntiCharBmp::GetLevelCount(GGO_BITMAP), 2);
    EXPECT_EQ(CAntiCharBmp::GetLevelCount(GGO_GRAY2_BITMAP), 5);
    EXPECT_EQ(CAntiCharBmp::GetLevelCount(GGO_GRAY4_BITMAP), 17);
    EXPECT_EQ(CAntiCharBmp::GetLevelCount(GGO_GRAY8_BITMAP), 65);
    EXPECT_EQ(CAntiCharBmp::GetLevelCount(2), 0);
    const int expected[][2] = {{0, 0}, {1, 15}, {2, 31}, {3, 47}, {8, 127}, {15, 239}, {16, 255}};
    for (const auto& e : expected) {
        EXPECT_EQ(CAntiCharBmp::GetLevelGrey(e[0], 17, 255), e[1]) << e[0];
    }
    EXPECT_EQ(CAntiCharBmp::GetLevelGrey(1, 2, 255), 255);  // one-bit glyphs are visible
    EXPECT_EQ(CAntiCharBmp::GetLevelGrey(4, 5, 100), 100);
}

TEST_F(AntiCharTest, AGlyphIsItsExtentInGreysFromBlackToWhite)
{
    CAntiCharBmp glyph;
    // The two Shift JIS bytes form the code with the lead byte high, 0x82A0. The glyph is as wide
    // as the 24-pixel font, and it advances only in x.
    ASSERT_EQ(glyph.Create(0, m_hFont, "\x82\xA0", 2, GGO_GRAY4_BITMAP, 255), 1);  // あ
    EXPECT_EQ(glyph.GetCode(), 0x82A0u);
    EXPECT_EQ(glyph.GetWidth(), 24);
    EXPECT_EQ(glyph.GetCellIncX(), 24);
    EXPECT_EQ(glyph.GetCellIncY(), 0);
    EXPECT_GE(glyph.GetHeight(), 24);
    const std::vector<int> greys = Greys(glyph);
    const std::set<int> distinct(greys.begin(), greys.end());
    EXPECT_TRUE(distinct.count(0));
    EXPECT_TRUE(distinct.count(255));  // full coverage
    // GRAY4 allows at most 17 greys, and at least eight of them must appear.
    EXPECT_LE(distinct.size(), 17u);
    EXPECT_GE(distinct.size(), 8u);  // anti-aliased edges
    // The header is a global block of ANTICHAR_HEADER_BYTES describing 8 bits per pixel, top-down.
    EXPECT_EQ(GlobalSize(glyph.GetHeader()), ANTICHAR_HEADER_BYTES);
    const BITMAPINFOHEADER* pHeader = static_cast<const BITMAPINFOHEADER*>(GlobalLock(glyph.GetHeader()));
    EXPECT_EQ(pHeader->biBitCount, 8);
    EXPECT_LT(pHeader->biHeight, 0);
    GlobalUnlock(glyph.GetHeader());
}

TEST_F(AntiCharTest, ASingleByteCharacterUsesItsByteAsCode)
{
    CAntiCharBmp glyph;
    // A length of 1 takes only the 'A' of "Ab". Its width of 12 is half the full-width 24.
    ASSERT_EQ(glyph.Create(0, m_hFont, "Ab", 1, GGO_GRAY4_BITMAP, 255), 1);
    EXPECT_EQ(glyph.GetCode(), static_cast<DWORD>('A'));
    EXPECT_EQ(glyph.GetWidth(), 12);
    // Making it again lets go of the first rendering.
    ASSERT_EQ(glyph.Create(0, m_hFont, "\x88\x9F", 2, GGO_GRAY4_BITMAP, 255), 1);  // 亜
    EXPECT_EQ(glyph.GetCode(), 0x889Fu);
}

TEST_F(AntiCharTest, ASpaceRendersNothing)
{
    CAntiCharBmp glyph;
    // A space, a format of 3 (which is not a bitmap format) and an empty text each return 0.
    EXPECT_EQ(glyph.Create(0, m_hFont, " ", 1, GGO_GRAY4_BITMAP, 255), 0);
    EXPECT_EQ(glyph.GetBitmap(), nullptr);
    EXPECT_EQ(glyph.GetDC(), nullptr);
    EXPECT_EQ(glyph.Create(0, m_hFont, "A", 1, 3, 255), 0);
    EXPECT_EQ(glyph.Create(0, m_hFont, "", 0, GGO_GRAY4_BITMAP, 255), 0);
}

TEST_F(AntiCharTest, CacheKeepsTheFirstGlyphOfACharacter)
{
    // The cache takes the glyph pointers it is given. It ends with two keys: the first character
    // of each text, a two-byte あ and a space.
    CAntiCharCache cache;
    CAntiCharBmp* pFirst = new CAntiCharBmp();
    ASSERT_EQ(pFirst->Create(0, m_hFont, "\x82\xA0", 2, GGO_GRAY4_BITMAP, 255), 1);
    cache.Add("\x82\xA0\x82\xA2", pFirst);  // the text goes on after the character
    cache.Add("\x82\xA0", new CAntiCharBmp());  // rejected and deleted
    cache.Add(" ", new CAntiCharBmp());         // a space is cached though it rendered nothing
    cache.Add("\x82\xA0", pFirst);              // the same glyph again stays
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(cache.Find("\x82\xA0"), pFirst);
    EXPECT_NE(cache.Find(" "), nullptr);
    // Lookups match a whole key, so another character, or a lone lead byte of あ, finds nothing.
    EXPECT_EQ(cache.Find("\x82\xA2"), nullptr);
    EXPECT_EQ(cache.Find("\x82"), nullptr);
}

TEST(AntiCharKey, CharactersAreOneOrTwoBytes)
{
    // A key is one byte for ASCII and half-width katakana, and two bytes after a Shift JIS lead
    // byte, even when the trail byte is a backslash. Empty and null texts give an empty key.
    EXPECT_EQ(CAntiCharCache::CharKey("Ab"), "A");
    EXPECT_EQ(CAntiCharCache::CharKey("\x83\x5C" "n"), "\x83\x5C");  // ソ, whose trail byte is a backslash
    EXPECT_EQ(CAntiCharCache::CharKey("\x83"), "\x83");                // a lead byte at the end
    EXPECT_EQ(CAntiCharCache::CharKey("\xB1"), "\xB1");                // half-width katakana
    EXPECT_EQ(CAntiCharCache::CharKey(""), "");
    EXPECT_EQ(CAntiCharCache::CharKey(nullptr), "");
}

}  // namespace
