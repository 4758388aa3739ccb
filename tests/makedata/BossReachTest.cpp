// The bosses that bob or hover at heights of their own keep their figures under the top plates of
// the screen there: the game draws a body's picture centred 16 px above its point, so how far a
// figure reaches above that point is the picture's to decide. The heights are where the bosses'
// moves take them whatever she does: boss 1 laying mines bobs up to row 131, boss 4 in its last
// phase up to row 158, boss 5 in its second phase up to row 195.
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

std::string ReadText(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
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
        ASSERT_FALSE(data.Failed());
    }
    void TearDown() override { fs::remove_all(m_Root); }

    fs::path m_Root;
};

} // namespace

TEST_F(BossReach, FiguresStayUnderTheTopPlatesAtTheHighestTheBossesGo)
{
    for (const REACH& r : kReaches) {
        const fs::path folder = m_Root / "GameData" / r.pszFolder;
        std::istringstream in(ReadText(folder / r.pszIndex));
        std::string line, sheetName;
        int x0 = -1, y0 = 0, x1 = 0, y1 = 0;
        while (std::getline(in, line)) {
            char szName[64];
            int l, t, rr, b;
            if (sscanf(line.c_str(), "#INDEX_FOR %63s", szName) == 1)
                sheetName = szName;
            if (sscanf(line.c_str(), "#IMG_RGN %63s = %d:%d:%d:%d", szName, &l, &t, &rr, &b) == 5 &&
                std::string(szName) == r.pszRegion) {
                x0 = l, y0 = t, x1 = rr, y1 = b;
            }
        }
        ASSERT_GE(x0, 0) << r.pszRegion;
        const CBmpPixels sheet((folder / sheetName).string());
        ASSERT_GT(sheet.Width(), 0) << sheetName;
        int nTop = -1;
        for (int y = y0; y <= y1 && nTop < 0; y++) {
            for (int x = x0; x <= x1 && nTop < 0; x++) {
                if (sheet.Rgb(x, y) != kKey)
                    nTop = y - y0;
            }
        }
        ASSERT_GE(nTop, 0) << r.pszRegion;
        const int nHeight = y1 - y0 + 1;
        EXPECT_GT(r.nHighestRow - nHeight / 2 - 16 + nTop, r.nPlateBottom) << r.pszRegion;
    }
}
