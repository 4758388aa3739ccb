/*
 * Turns a stage definition into what the fairness review checks: terrain cells built from the main
 * layer's objects, sign posts, cells drawn in step with the main layer, enemies and the screens
 * with radio lines. Each walk over a layer goes through ForEachCell, which turns each row's
 * per-screen text into absolute columns and hands its callback every non-empty two-character code.
 * Each caller looks the code up in the stage data and keeps what it needs. Signs and enemies are
 * sorted left to right before they are returned.
 */
#include "StageMap.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "stage/Object.h"
#include "stage/StageData.h"

// The terrain is indexed by the map's own cells, so a column or row here is a map column or row;
// if they differ, the build stops.
static_assert(kTerrainCell == (float)STAGE_CELL_SIZE && kTerrainRows == MAX_ROW_NUM, "the paper grid is the map's");

namespace {

const char kSignPicture[] = "sign.bmp";
const int kLetteredLayers[] = {1, 2, 3, 4};

// Compares only the file name after the last slash or backslash, ignoring letter case, so
// "Pics\\SIGN.BMP" matches; null is never a sign.
bool IsSignPicture(const char* pszFile)
{
    if (!pszFile)
        return false;
    const char* pszName = pszFile;
    for (const char* p = pszFile; *p; p++) {
        if (*p == '\\' || *p == '/')
            pszName = p + 1;
    }
    if (strlen(pszName) != strlen(kSignPicture))
        return false;
    for (size_t i = 0; pszName[i]; i++) {
        if (tolower((unsigned char)pszName[i]) != kSignPicture[i])
            return false;
    }
    return true;
}

} // namespace

void ForEachCell(CStageData& data, int nLayer, const std::function<void(int, int, const std::string&)>& visit)
{
    const int nPerScreen = data.ColumnsPerScreen(nLayer);
    for (int nRow = 0; nRow < MAX_ROW_NUM; nRow++) {
        for (int s = 0; s < data.GetRowCount(nLayer, nRow); s++) {
            const STAGEROW* pRow = data.GetRow(nLayer, s, nRow);
            if (!pRow)
                continue;
            // Screen 0 holds MAX_COLUMN_NUM columns and each later screen holds nPerScreen, so
            // screen 2 starts at MAX_COLUMN_NUM + nPerScreen.
            const int nFirst = s == 0 ? 0 : MAX_COLUMN_NUM + (s - 1) * nPerScreen;
            // Two characters make one cell; an odd character left at the end is dropped.
            for (size_t i = 0; i + 1 < pRow->text.size(); i += 2) {
                const std::string code(pRow->text.c_str() + i, 2);
                if (code != "00")
                    visit(nFirst + (int)(i / 2), nRow, code);
            }
        }
    }
}

CELL CellOf(CObject* pObj)
{
    CELL cell;
    if (!pObj)
        return cell;
    const DWORD dwAttr = pObj->GetAttribute();
    const RECT& rc = pObj->m_rcRegion;
    // Region bounds are inclusive, so top 0 and bottom 31 give 32; an empty region counts as one
    // cell high.
    cell.fHeight = rc.bottom > rc.top ? (float)(rc.bottom - rc.top + 1) : kTerrainCell;
    cell.bBreakable = (dwAttr & OBJATTR_CRUSH) && !(dwAttr & OBJATTR_CRUSH00);
    // A no-touch object is never stood on or blocked by; only its damage flag is kept, as a
    // hazard.
    if (dwAttr & OBJATTR_NOTOUCH) {
        cell.bHazard = (dwAttr & OBJATTR_DAMAGE) != 0;
        return cell;
    }
    // The flags are checked in this order, so an object with both run-up and run-down flags is a
    // rise; a run-up with neither the piece-1 nor the piece-2 flag is piece 3.
    if (dwAttr & OBJATTR_RUNUP) {
        cell.eKind = CK_UP;
        cell.nPiece = (dwAttr & OBJATTR_RUNUP1) ? 1 : (dwAttr & OBJATTR_RUNUP2) ? 2 : 3;
    } else if (dwAttr & OBJATTR_RUNDOWN) {
        cell.eKind = CK_DOWN;
        cell.nPiece = (dwAttr & OBJATTR_RUNDOWN1) ? 1 : (dwAttr & OBJATTR_RUNDOWN2) ? 2 : 3;
    } else if (dwAttr & OBJATTR_RIDEON) {
        cell.eKind = CK_RIDEON;
    } else {
        // TOUCH, or a type the contact tests still meet at its outline.
        cell.eKind = CK_SOLID;
    }
    return cell;
}

CTerrain TerrainOf(CStageData& data, const JUMPPHYSICS& jump)
{
    CTerrain terrain(jump);
    ForEachCell(data, STAGE_MAIN_LAYER, [&](int nColumn, int nRow, const std::string& code) {
        // A code with no object gives a default cell.
        terrain.SetCell(nColumn, nRow, CellOf(data.GetObject(code.c_str())));
    });
    return terrain;
}

std::vector<SIGNAT> SignsOf(CStageData& data)
{
    std::vector<SIGNAT> signs;
    ForEachCell(data, STAGE_MAIN_LAYER, [&](int nColumn, int nRow, const std::string& code) {
        CObject* pObj = data.GetObject(code.c_str());
        if (!pObj || !IsSignPicture(pObj->GetImageFile()))
            return;
        const RECT& rc = pObj->m_rcRegion;
        const float fWidth = rc.right > rc.left ? (float)(rc.right - rc.left + 1) : kTerrainCell;
        signs.push_back({nColumn, nRow, kTerrainCell * (float)nColumn + fWidth / 2.0f});
    });
    // The sort is stable, so signs with equal posts keep ForEachCell's order, which goes row by
    // row.
    std::stable_sort(signs.begin(), signs.end(), [](const SIGNAT& a, const SIGNAT& b) { return a.fPostX < b.fPostX; });
    return signs;
}

DRAWNCELLS DrawnCellsOf(CStageData& data)
{
    DRAWNCELLS cells;
    const float fMainRatio = data.m_vRatio[STAGE_MAIN_LAYER].x;
    for (int nLayer : kLetteredLayers) {
        // Layers that scroll at another horizontal pace slide past the main columns, so they are
        // left out.
        if (data.m_vRatio[nLayer].x != fMainRatio)
            continue;
        const std::string letter(1, LetterFromLayer(nLayer));
        ForEachCell(data, nLayer, [&](int nColumn, int nRow, const std::string& code) {
            // emplace keeps the first entry for a cell, so where two layers draw at the same
            // place, the one listed earlier in kLetteredLayers wins.
            cells.emplace(std::make_pair(nColumn, nRow), letter + ":" + code);
        });
    }
    return cells;
}

std::vector<ENEMYAT> EnemiesOf(CStageData& data)
{
    std::vector<ENEMYAT> enemies;
    ForEachCell(data, STAGE_ENEMY_LAYER, [&](int nColumn, int, const std::string& code) {
        int nVariant = 0;
        const ENEMYKIND eKind = FindEnemyKind(code.c_str(), &nVariant);
        if (eKind != ENEMYKIND_NONE)
            enemies.push_back({nColumn, eKind, code});
    });
    std::stable_sort(enemies.begin(), enemies.end(),
                     [](const ENEMYAT& a, const ENEMYAT& b) { return a.nColumn < b.nColumn; });
    return enemies;
}

std::vector<int> ChatScreensOf(CStageData& data)
{
    std::vector<int> screens;
    for (const auto& [nScreen, texts] : data.GetEventMap()) {
        for (const rvm::string& text : texts) {
            // rfind from position 0 only tests the prefix; the break records a screen once,
            // however many chat lines it has.
            if (text.rfind("CHAT=", 0) == 0) {
                screens.push_back(nScreen);
                break;
            }
        }
    }
    return screens;
}
