// The bosses that bob or hover at heights of their own keep their figures under the top plates of
// the screen there: the game draws a body's picture centred 16 px above its point, so how far a
// figure reaches above that point is the picture's to decide. The heights are where the bosses'
// moves take them whatever she does: boss 1 laying mines bobs up to row 131, boss 4 in its last
// phase up to row 158, boss 5 in its second phase up to row 195.
//
// Boss 3 passes under both plates, partly under each, so its figure is held pixel by pixel to the
// plate over each column, drawn where the game draws it with the camera as low as it goes (16 px,
// as it is while she rides the road), which draws a boss 16 px higher. Its first phase bobs up to
// row 132 at column 487.5 and may leave sideways from there; its last phase climbs to row 174.5 at
// column 400 (the dash to row 180 runs on a little). Its second phase follows her height, which
// stays below that climb however high she jumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "BossF91Pictures.h"
#include "BossMMPictures.h"
#include "BossNMPictures.h"
#include "BossZZPictures.h"
#include "DataSet.h"
#include "support/BmpPixels.h"

namespace {

namespace fs = std::filesystem;

const uint32_t kKey = 0x00FF00;
// The last rows of the stage name and the score (right of column 416) and of the cockpit's plate.
const int kScoreBottom = 79;
const int kCockpitBottom = 86;

struct REACH {
    const char* pszFolder;
    const char* pszIndex;
    const char* pszRegion;
    int nHighestRow;
    int nPlateBottom;
};

const REACH kReaches[] = {
    {"Stage01", "BossRX78Index.txt", "BossRX78e.bmp", 131, kScoreBottom},
    {"Stage04", "BossF91Index.txt", "F91a.bmp", 158, kScoreBottom},
    {"Stage04", "BossF91Index.txt", "F91b.bmp", 158, kScoreBottom},
    {"Stage05", "BossRX93Index.txt", "NM_RX93a.bmp", 195, kCockpitBottom},
    {"Stage05", "BossRX93Index.txt", "NM_RX93b.bmp", 195, kCockpitBottom},
};

struct PLATE {
    int nLeft, nRight, nBottom;
};

const PLATE kPlates[] = {{5, 394, kCockpitBottom}, {417, 635, kScoreBottom}};

// The enemies' layer with the camera at its lowest.
const float kLowCamera = -16.0f;

// A rectangle about the body point (x right, y down).
struct SPAN {
    int nLeft, nTop, nRight, nBottom;
};

// Boss 3 fires its charge, laser and words from 90 px above its body point (40 px left of it to 30 px
// right) and its aimed shots from 80 px above, 30 px left: at the top of the last phase's climb that
// line lies behind the cockpit and the score whatever the picture, so the shoulder cannon and the
// small gun under its mouth are let through there, and nothing else.
const SPAN kUpperGuns = {-62, -104, 46, -72};

struct PLACE {
    const char* pszRegion;
    float fX, fY;
    const SPAN* pLetThrough;
};

const PLACE kZZPlaces[] = {
    {"MSZ006c.bmp", 487.5f, 132.0f, nullptr},
    {"MSZ006c.bmp", 587.5f, 132.0f, nullptr},
    {"MSZ006b.bmp", 400.0f, 174.5f, &kUpperGuns},
};

std::string ReadText(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A region of a boss's sheet: its corners (inclusive) on the sheet.
struct SHEETREGION {
    CBmpPixels sheet;
    int x0, y0, x1, y1;
};

SHEETREGION FindRegion(const fs::path& folder, const char* pszIndex, const char* pszRegion)
{
    std::istringstream in(ReadText(folder / pszIndex));
    std::string line, sheetName;
    int x0 = -1, y0 = 0, x1 = 0, y1 = 0;
    while (std::getline(in, line)) {
        char szName[64];
        int l, t, r, b;
        if (sscanf(line.c_str(), "#INDEX_FOR %63s", szName) == 1)
            sheetName = szName;
        if (sscanf(line.c_str(), "#IMG_RGN %63s = %d:%d:%d:%d", szName, &l, &t, &r, &b) == 5 &&
            std::string(szName) == pszRegion) {
            x0 = l, y0 = t, x1 = r, y1 = b;
        }
    }
    return SHEETREGION{CBmpPixels((folder / sheetName).string()), x0, y0, x1, y1};
}

class BossReach : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = fs::temp_directory_path() / ("zorva-boss-reach-test-" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        CDataSet data(m_Root.string());
        WriteBossMMPictures(data, "Stage01/");
        WriteBossF91Pictures(data, "Stage04/");
        WriteBossNMPictures(data, "Stage05/");
        WriteBossZZSheet(data, "Stage03/");
        ASSERT_FALSE(data.Failed());
    }
    void TearDown() override { fs::remove_all(m_Root); }

    fs::path m_Root;
};

} // namespace

TEST_F(BossReach, FiguresStayUnderTheTopPlatesAtTheHighestTheBossesGo)
{
    for (const REACH& r : kReaches) {
        const SHEETREGION g = FindRegion(m_Root / "GameData" / r.pszFolder, r.pszIndex, r.pszRegion);
        ASSERT_GE(g.x0, 0) << r.pszRegion;
        ASSERT_GT(g.sheet.Width(), 0) << r.pszRegion;
        int nTop = -1;
        for (int y = g.y0; y <= g.y1 && nTop < 0; y++) {
            for (int x = g.x0; x <= g.x1 && nTop < 0; x++) {
                if (g.sheet.Rgb(x, y) != kKey)
                    nTop = y - g.y0;
            }
        }
        ASSERT_GE(nTop, 0) << r.pszRegion;
        const int nHeight = g.y1 - g.y0 + 1;
        // Drawn centred 16 px above the body point, on the enemies' layer with the camera at its lowest.
        EXPECT_GT(r.nHighestRow - nHeight / 2 - 16 + (int)kLowCamera + nTop, r.nPlateBottom) << r.pszRegion;
    }
}

TEST_F(BossReach, BossThreeStaysUnderThePlateOverEachColumnAtTheHighestItGoes)
{
    for (const PLACE& p : kZZPlaces) {
        const SHEETREGION g = FindRegion(m_Root / "GameData" / "Stage03", "BossMSZ010Index.txt", p.pszRegion);
        ASSERT_GE(g.x0, 0) << p.pszRegion;
        ASSERT_GT(g.sheet.Width(), 0) << p.pszRegion;
        const int w = g.x1 - g.x0 + 1, h = g.y1 - g.y0 + 1;
        // Where the game blits the picture, and where the body point falls in it.
        const int nLeft = (int)(p.fX - (float)(w / 2));
        const int nTop = (int)(p.fY - (float)(h / 2) - 16.0f + kLowCamera);
        const int cx = w / 2, cy = h / 2 + 16;
        int nCovered = 0;
        std::string first;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                if (g.sheet.Rgb(g.x0 + x, g.y0 + y) == kKey)
                    continue;
                const SPAN* s = p.pLetThrough;
                if (s && x >= cx + s->nLeft && x <= cx + s->nRight && y >= cy + s->nTop && y <= cy + s->nBottom)
                    continue;
                const int sx = nLeft + x, sy = nTop + y;
                for (const PLATE& plate : kPlates) {
                    if (sx >= plate.nLeft && sx <= plate.nRight && sy <= plate.nBottom) {
                        if (nCovered++ == 0)
                            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    }
                }
            }
        }
        EXPECT_EQ(nCovered, 0) << p.pszRegion << " at (" << p.fX << ", " << p.fY << "): first at " << first;
    }
}
