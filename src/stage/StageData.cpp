/*
 * Loads and holds one stage definition. Load drops any earlier stage, builds the definition path
 * from the stage number (a DEBUG_STAGE parameter replaces it), reads and checks the file, then
 * makes people, objects, layer labels, events and enemies in that order; if the read, the
 * playability check or event preparation fails, everything is unloaded and 0 is returned. The
 * queries turn a layer, row and column, or a scroll distance and point, into a placed label,
 * giving 0 or null out of range. Each layer has its own velocity: the main layer's is scaled by
 * each layer's ratio, and an XSPEED change passes through the shared global state that Update
 * advances. Report keeps every loader message and passes it on to the debug trace and the
 * data-error report.
 */
#include "stage/StageData.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/sound/BgmWave.h"
#include "engine/picture/DSurface.h"
#include "engine/base/DebugOut.h"
#include "engine/motion/Geometry.h"
#include "engine/base/Log.h"
#include "engine/widget/MsgWin.h"
#include "engine/base/Param.h"
#include "engine/base/ProfileTime.h"
#include "stage/Object.h"
#include "stage/ObjectLabel.h"
#include "rvm/rvm_stl.h"

// Shared by every CStageData; Load and Reset both return the state and the delta to 0.
int g_nXSpeedState = 0;
float g_fXSpeedDelta = 0.0f;

namespace {

// Coordinates at or beyond this size give no cell, which keeps fX and y well inside what an int
// holds before they become cells.
const float kMapCoordLimit = 1.0e9f;

bool IsLayerOk(int nLayer) { return nLayer >= 0 && nLayer < BG_NUM; }
bool IsRowOk(int nRow) { return nRow >= 0 && nRow < MAX_ROW_NUM; }

}  // namespace

STAGEGROUP::~STAGEGROUP()
{
    // The pointer is taken by reference so each slot is nulled after its row is deleted.
    for (STAGEROW*& p : pRows) {
        delete p;
        p = nullptr;
    }
}

int LayerFromLetter(char c)
{
    switch (c) {
    case 'A': case 'a': return 1;
    case 'B': case 'b': return 2;
    case 'C': case 'c': return 3;
    case 'D': case 'd': return 4;
    case 'E': case 'e': return 6;
    case 'X': case 'x': return 7;
    default: return -1;
    }
}

char LetterFromLayer(int nLayer)
{
    switch (nLayer) {
    case 1: return 'A';
    case 2: return 'B';
    case 3: return 'C';
    case 4: return 'D';
    case 6: return 'E';
    case 7: return 'X';
    default: return (char)0xFF;
    }
}

CStageData::CStageData() : m_fXSpeed(-1.0f), m_nStageNo(-1), m_nShotLevel(1), m_bPeopleLoaded(0)
{
    m_szStageDir[0] = 0;
    m_szStageDirCopy[0] = 0;
    m_szDefinition[0] = 0;
    for (int i = 0; i < BG_NUM; i++) {
        m_vRatio[i] = D3DVECTOR{{1.0f}, {1.0f}, {1.0f}};
        m_vVelocity[i] = D3DVECTOR{{10.0f}, {0.0f}, {0.0f}};
        // Reset copies these starting values back; ReadDefinition overwrites them with the loaded
        // speeds.
        m_vVelocityInit[i] = m_vVelocity[i];
    }
}

CStageData::~CStageData()
{
    Unload();
}

void CStageData::Report(int nLevel, const char* pszFormat, ...)
{
    // Longer text is cut to 1023 bytes by vsnprintf.
    char szText[1024];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    // A definition that has one message mostly has dozens (one for each cell of an undefined
    // code): room for them at once.
    if (m_Messages.empty())
        m_Messages.reserve(64);
    m_Messages.emplace_back(szText);
    CDebugInfo::Trace(nLevel, "%s", szText);
    ReportDataError(m_szDefinition, "%s", szText);
}

int CStageData::CheckPlayable()
{
    int bRows = 0;
    for (int nLayer = 0; nLayer < BG_NUM && !bRows; nLayer++)
        for (int nRow = 0; nRow < MAX_ROW_NUM && !bRows; nRow++)
            bRows = !m_Rows[nLayer][nRow].empty();
    if (!m_Objects.empty() && bRows)
        return 1;
    // Names what is missing: no objects and no rows give "no object and no map row".
    const char* pszMissing = m_Objects.empty() ? (bRows ? "no object" : "no object and no map row") : "no map row";
    ReportDataError(m_szDefinition, "defines %s: there is no stage to play", pszMissing);
    return 0;
}

int CStageData::CountMessages(int nNumber) const
{
    char szHead[32];
    // Matching the prefix with its space and colon keeps 1 from counting ERROR 13: "ERROR 1 :" is
    // not a prefix of "ERROR 13 : ...".
    snprintf(szHead, sizeof(szHead), "ERROR %d :", nNumber);
    int n = 0;
    for (const rvm::string& m : m_Messages)
        if (m.compare(0, strlen(szHead), szHead) == 0)
            n++;
    return n;
}

int CStageData::Load(IDirect3DDevice7* lpDevice, int nStage, int bDemo)
{
    // A second load replaces the first instead of adding to it.
    Unload();
    m_Messages.clear();
    g_nXSpeedState = 0;
    g_fXSpeedDelta = 0.0f;

    rvm::vector<rvm::string> debugStage;
    // A DEBUG_STAGE string replaces the definition path, but the stage folder still follows
    // nStage.
    GetParamStrings(nullptr, "DEBUG_STAGE", debugStage);
    m_nStageNo = nStage;
    m_nShotLevel = 1;
    snprintf(m_szStageDir, sizeof(m_szStageDir), ".\\GameData\\Stage%02d\\", nStage);
    snprintf(m_szStageDirCopy, sizeof(m_szStageDirCopy), "%s", m_szStageDir);
    char szPath[300];
    if (!debugStage.empty())
        snprintf(szPath, sizeof(szPath), "%s", debugStage[0].c_str());
    else
        snprintf(szPath, sizeof(szPath), "%s%s", m_szStageDir, bDemo ? "StageDemo.txt" : "Stage.txt");

    CDSurfaceCache::ClearAll();
    // CheckPlayable runs only when the file could be read.
    int bOk = ReadDefinition(szPath) && CheckPlayable();
    if (bOk) {
        LoadPeople(lpDevice);
        LoadObjects(lpDevice);
        for (int nLayer = 0; nLayer < BG_NUM; nLayer++)
            BuildLayerLabels(lpDevice, nLayer);
        bOk = PrepareEvents(lpDevice);
        // It plays, but nothing ends it: only a boss's fall clears a stage.
        if (m_Bosses.empty())
            ReportDataError(m_szDefinition, "no BOSS event: the stage cannot be cleared");
    }
    // Enemies load only after every earlier step succeeded.
    if (bOk)
        LoadEnemies(lpDevice);
    CDSurfaceCache::ClearAll();
    if (!bOk) {
        // Running on half a stage would be worse than running none: the caller sees the failure.
        Unload();
        return 0;
    }
    CProfileTime::Report();
    return 1;
}

void CStageData::Reset()
{
    // Reset returns scrolling to its loaded state and stops what plays, but frees nothing; only
    // Unload and a new Load do.
    for (int i = 0; i < BG_NUM; i++)
        m_vVelocity[i] = m_vVelocityInit[i];
    g_nXSpeedState = 0;
    g_fXSpeedDelta = 0.0f;
    StopLabels();
    if (m_pBgm)
        m_pBgm->FadeOut();
}

void CStageData::StopLabels()
{
    for (CObjectLabel* pLabel : m_Labels) {
        pLabel->Stop();
        pLabel->StopExplosions();
    }
    for (auto& boss : m_Bosses)
        if (boss.second)
            boss.second->Stop();
    for (m_ChatList.Begin(); !m_ChatList.IsEnd(); m_ChatList.Next())
        if (m_ChatList.Value())
            m_ChatList.Value()->Close();
}

void CStageData::ClearRows()
{
    for (CObjectLabel* p : m_Labels)
        delete p;
    m_Labels.clear();
    for (int nLayer = 0; nLayer < BG_NUM; nLayer++) {
        for (int nRow = 0; nRow < MAX_ROW_NUM; nRow++) {
            m_Rows[nLayer][nRow].clear();
            m_Cells[nLayer][nRow].clear();
        }
    }
}

void CStageData::Unload()
{
    // Every label is released before ClearRows deletes it; boss labels are likewise released and
    // then deleted.
    for (CObjectLabel* pLabel : m_Labels)
        pLabel->Release();
    ClearRows();
    for (auto& boss : m_Bosses) {
        if (boss.second) {
            boss.second->Release();
            delete boss.second;
        }
    }
    m_Bosses.clear();
    for (auto& obj : m_Objects)
        delete obj.second;
    m_Objects.clear();
    // Types replaced by a redefinition are freed only here, as animations may still name them.
    for (CObject* p : m_RetiredObjects)
        delete p;
    m_RetiredObjects.clear();
    for (auto& enemy : m_Enemies)
        delete enemy.second;
    m_Enemies.clear();
    for (m_BG0List.Begin(); !m_BG0List.IsEnd(); m_BG0List.Next()) {
        BG0RECORD* pRecord = m_BG0List.Value();
        // A record with a null surface is still deleted.
        if (pRecord && pRecord->lpSurface)
            pRecord->lpSurface->Release();
        delete pRecord;
    }
    m_BG0List.Clear();
    for (m_ChatList.Begin(); !m_ChatList.IsEnd(); m_ChatList.Next())
        delete m_ChatList.Value();
    m_ChatList.Clear();
    for (auto& group : m_Groups)
        delete group.second;
    m_Groups.clear();
    m_GroupRefs.clear();
    m_Events.clear();
}

int CStageData::GetRowCount(int nLayer, int nRow) const
{
    if (!IsLayerOk(nLayer) || !IsRowOk(nRow))
        return 0;
    return (int)m_Rows[nLayer][nRow].size();
}

const STAGEROW* CStageData::GetRow(int nLayer, int nScreen, int nRow) const
{
    if (!IsLayerOk(nLayer) || !IsRowOk(nRow) || nScreen < 0 || nScreen >= (int)m_Rows[nLayer][nRow].size())
        return nullptr;
    return &m_Rows[nLayer][nRow][nScreen];
}

CObjectLabel* CStageData::GetCell(int nLayer, int nRow, int nColumn) const
{
    if (!IsLayerOk(nLayer) || !IsRowOk(nRow) || nColumn < 0 || nColumn >= (int)m_Cells[nLayer][nRow].size())
        return nullptr;
    return m_Cells[nLayer][nRow][nColumn];
}

int CStageData::GetCellCount(int nLayer, int nRow) const
{
    if (!IsLayerOk(nLayer) || !IsRowOk(nRow))
        return 0;
    return (int)m_Cells[nLayer][nRow].size();
}

void CStageData::GetColumn(int nLayer, int nDistance, CObjectLabel* pCells[MAX_ROW_NUM]) const
{
    // Fills each row's cell in the one column nDistance falls in; a row without that column gets
    // null.
    int nColumn = CoordToCell((float)nDistance, STAGE_CELL_SIZE);
    for (int nRow = 0; nRow < MAX_ROW_NUM; nRow++)
        pCells[nRow] = GetCell(nLayer, nRow, nColumn);
}

CObjectLabel* CStageData::GetCellAt(int nLayer, int nDistance, const D3DVECTOR& vPoint) const
{
    if (!IsLayerOk(nLayer))
        return nullptr;
    // The layer's x is the distance less the spawn column, plus the layer velocity and the point:
    // distance 704, velocity 10 and x 20 give 30.
    float fX = (float)(nDistance - STAGE_SPAWN_X) + m_vVelocity[nLayer].x + vPoint.x;
    // Far outside the map (or not a number) there is no cell, and no integer to convert to.
    if (!(std::fabs(fX) < kMapCoordLimit) || !(std::fabs(vPoint.y) < kMapCoordLimit))
        return nullptr;
    return GetCell(nLayer, CoordToCell(vPoint.y, STAGE_CELL_SIZE), CoordToCell(fX, STAGE_CELL_SIZE));
}

CObjectLabel* CStageData::GetCellAtPoint(int nLayer, int nDistance, const D3DVECTOR& vPoint) const
{
    return GetCellAt(nLayer, nDistance, vPoint);
}

CObjectLabel* CStageData::GetSolidCellAt(int nLayer, int nDistance, const D3DVECTOR& vPoint) const
{
    CObjectLabel* pLabel = GetCellAtPoint(nLayer, nDistance, vPoint);
    // A cell counts as solid unless it is empty, NOTOUCH or finished.
    if (!pLabel || (pLabel->GetAttribute() & OBJATTR_NOTOUCH) || pLabel->IsFinished())
        return nullptr;
    return pLabel;
}

int CStageData::ColumnsPerScreen(int nLayer) const
{
    if (!IsLayerOk(nLayer))
        return MAX_COLUMN_NUM;  // layer X: the caller takes the token as it is
    // Columns scale with the layer's x ratio and are truncated: 0.5 gives 5, 1.25 gives 12, and 30
    // gives 300, which is clamped to 255.
    float fColumns = 10.0f * m_vRatio[nLayer].x;
    // A ratio that is negative, absurd or not a number leaves no column to place.
    if (!(fColumns >= 0.0f))
        return 0;
    return fColumns > (float)STAGE_FIELD_MAX ? STAGE_FIELD_MAX : (int)fColumns;
}

CObject* CStageData::GetObject(const rvm::string& code) const
{
    auto it = m_Objects.find(code);
    return it == m_Objects.end() ? nullptr : it->second;
}

BG0RECORD* CStageData::FindBG0(int nScreen)
{
    // Walks back to the nearest screen at or before nScreen that has a picture: with records at 0
    // and 5, screen 7 gets screen 5's; a negative screen gives null.
    for (int k = nScreen; k >= 0; k--)
        if (BG0RECORD** pp = m_BG0List.Find(k))
            return *pp;
    return nullptr;
}

const rvm::vector<rvm::string>* CStageData::GetEvents(int nScreen) const
{
    auto it = m_Events.find(nScreen);
    return it == m_Events.end() ? nullptr : &it->second;
}

const STAGEGROUP* CStageData::GetGroup(const rvm::string& name) const
{
    auto it = m_Groups.find(name);
    return it == m_Groups.end() ? nullptr : it->second;
}

void CStageData::StopScroll()
{
    // Zeroes x and y of every layer, leaving z; Reset restores the loaded velocities.
    for (D3DVECTOR& v : m_vVelocity) {
        v.x = 0.0f;
        v.y = 0.0f;
    }
}

void CStageData::Update()
{
    // A request (state 1) waits one Update as state 2 before it is applied; state 3 stays until
    // Load or Reset.
    if (g_nXSpeedState == 1) {
        g_nXSpeedState = 2;
    } else if (g_nXSpeedState == 2) {
        // The delta is the change made: XSPEED 14 over a main speed of 10 gives 4.
        g_fXSpeedDelta = m_fXSpeed - m_vVelocity[STAGE_MAIN_LAYER].x;
        m_vVelocity[STAGE_MAIN_LAYER].x = m_fXSpeed;
        g_nXSpeedState = 3;
        ApplyLayerSpeeds();
    }
}

float CStageData::GetXSpeedDelta() const
{
    // The delta is reported only once applied; in every other state it is 0.
    return g_nXSpeedState == 3 ? g_fXSpeedDelta : 0.0f;
}

int CStageData::ApplyLayerSpeeds()
{
    // The main layer's ratio is forced to 1 so its velocity stays as set while the other layers
    // follow it.
    m_vRatio[STAGE_MAIN_LAYER] = D3DVECTOR{{1.0f}, {1.0f}, {1.0f}};
    const D3DVECTOR vMain = m_vVelocity[STAGE_MAIN_LAYER];
    for (int i = 0; i < BG_NUM; i++) {
        // Main x 10 and a layer ratio of 0.5 give that layer 5; z keeps its value.
        m_vVelocity[i].x = m_vRatio[i].x * vMain.x;
        m_vVelocity[i].y = m_vRatio[i].y * vMain.y;
    }
    return 1;
}
