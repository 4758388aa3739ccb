/*
 * Holds the player's settings (frame rate, music volume and the joystick button for each of the
 * three actions), reads and writes them as "#KEY value" text lines, and runs the settings screen.
 * Start re-reads the file and places the markers. Update runs once per tick: it hands the input to
 * the selected row's handler, moves the markers and lets go of released key latches. Draw paints
 * the picture, the current values, the help line or the write-failure message, and the markers, so
 * Load must have built the picture, the region index and the failure surface first. Leaving from
 * the exit row gives the file bytes to m_pWriter, and later ticks poll it until the screen closes
 * or shows why the save failed.
 */
#include "engine/input/Config.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/sound/BgmWave.h"
#include "engine/input/Input.h"
#include "engine/input/KeyRecorder.h"
#include "engine/base/Log.h"
#include "engine/sound/Sound.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/base/Util.h"
#include "pack/teskFile.h"
#include "platform/win/File.h"
#include "platform/win/Win.h"
#include "rvm/rvm_stl.h"

// The constructor and SetFps compare this to &g_Config: only this instance pushes its button masks
// to the input layer and its frame skip to g_bFrameSkip.
CConfig g_Config;
// Kept equal to g_Config.IsFrameSkip() by SetFps.
int g_bFrameSkip;

namespace {

// m_nFpsIndex picks one of these; the file stores the figure itself, not the index.
const int kFpsValues[2] = {60, 30};
// Single-bit masks, which ButtonNumber reports as buttons 1, 2 and 3.
const DWORD kDefaultButtons[CONFIG_ACTIONS] = {1, 2, 4};
const char* const kButtonKeys[CONFIG_ACTIONS] = {"CFG_BTN_SHOT", "CFG_BTN_JUMP", "CFG_BTN_SUB"};
const char* const kButtonRegions[CONFIG_ACTIONS] = {"btn_shot", "btn_jump", "btn_sub"};
// The y at which Draw puts each action's button picture.
const int kButtonY[CONFIG_ACTIONS] = {237, 271, 305};
// Indexed by m_nRow; the column marker's y values below are indexed by m_nColumn.
const float kRowCursorY[CONFIG_ROWS] = {114.0f, 174.0f, 232.0f, 391.0f};
const float kColumnCursorY[CONFIG_ACTIONS] = {265.0f, 300.0f, 335.0f};
const float kRowCursorX = 50.0f;
const float kColumnCursorX = 85.0f;
const int kRowCursorKind = 1;
const int kColumnCursorKind = 0;
const float kCursorSpeed = -2.5f;
// m_Latches[i] takes key i, so the CONFIG_LATCH_ indices used with IsPressed must follow this
// order.
const int kLatchKeys[CONFIG_LATCHES] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_RETURN};
const int kHelpX = 24, kHelpY = 410;
// Two lines inside the help line's frame.
const int kFailureWidth = 592, kFailureHeight = 40, kFailureTextHeight = 14;
// "設定を保存できませんでした（%s）" in the game's two-byte text.
const char kNotSavedFormat[] = "\x90\xdd\x92\xe8\x82\xf0\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5"
                               "\x82\xbd\x81\x69%s\x81\x6a";
// 設定はこの起動の間だけ有効です
const char kThisRunOnly[] = "\x90\xdd\x92\xe8\x82\xcd\x82\xb1\x82\xcc\x8b\x4e\x93\xae\x82\xcc\x8a\xd4\x82\xbe\x82\xaf\x97\x4c\x8c\xf8"
                            "\x82\xc5\x82\xb7";

// Only the prefix is compared, so a longer key such as "CFG_VOLUME" is taken as "CFG_VOL".
bool HasPrefix(const char* pszKey, const char* pszPrefix) { return strncmp(pszKey, pszPrefix, strlen(pszPrefix)) == 0; }

// A decimal integer the way the C library's atoi reads one, held to the int range.
int ToInt(const rvm::string& text) {
    errno = 0;
    // Reading stops at the first byte that is not part of a number: "30fps" gives 30, and an empty
    // or non-numeric value gives 0.
    long v = strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// "#KEY v1, v2" after comments are cut; false for any other line.
bool SplitKeyLine(char* pszLine, rvm::string* pKey, rvm::vector<rvm::string>* pValues) {
    // Example: "  #CFG_VOL 70 , 5" gives key "CFG_VOL" and values "70" and "5", each trimmed of
    // white space at both ends.
    if (IsBlankLine(pszLine)) return false;
    CutComment(pszLine);
    const char* p = pszLine;
    while (*p && IsWhiteByte(static_cast<unsigned char>(*p))) ++p;
    // Any line whose first non-white byte is not '#' is ignored.
    if (*p != '#') return false;
    const char* pKey0 = ++p;
    while (*p && !IsWhiteByte(static_cast<unsigned char>(*p))) ++p;
    pKey->assign(pKey0, static_cast<size_t>(p - pKey0));
    pValues->clear();
    // A key followed only by white space yields one empty value, which ToInt reads as 0; a
    // trailing comma adds no empty value.
    while (*p) {
        while (*p && IsWhiteByte(static_cast<unsigned char>(*p))) ++p;
        const char* pValue = p;
        while (*p && *p != ',') ++p;
        const char* pEnd = p;
        while (pEnd > pValue && IsWhiteByte(static_cast<unsigned char>(pEnd[-1]))) --pEnd;
        pValues->emplace_back(pValue, static_cast<size_t>(pEnd - pValue));
        if (*p == ',') ++p;
    }
    return true;
}

}  // namespace

// A free function, so that it can be handed to CBgmWave::SetVolumeScaler as a plain function
// pointer.
LONG ScaleConfigVolume(LONG lVolume) { return g_Config.ScaleVolume(lVolume); }

// ---- The marker ---------------------------------------------------------------------------------

void CConfigCursor::Start(float fSpeed, float fAngle) {
    m_fSpeed = fSpeed;
    m_fAngle = fAngle;
    m_bActive = 1;
}

void CConfigCursor::SetPosition(float x, float y) {
    m_fX = x;
    m_fY = y;
    // Placing a marker also shows it; PlaceCursors hides the column marker again when it has no
    // place.
    m_bShown = 1;
}

void CConfigCursor::Draw(IDirectDrawSurface7* lpTarget, CBmpIndex& index) const {
    if (!IsShown() || !lpTarget) return;
    char szName[32];
    snprintf(szName, sizeof(szName), "cursor%d", m_nKind);
    int w = 0, h = 0;
    index.GetRegionSize(szName, &w, &h);
    if (w <= 0 || h <= 0) return;
    // The marker is centred on its point and raised 16 pixels: a 20 x 20 region at (50, 114)
    // starts at (40, 88).
    int x = static_cast<int>(m_fX) - w / 2;
    int y = static_cast<int>(m_fY) - h / 2 - 16;
    RECT rcSrc, rcDest;
    GetClippedBltRects(x, y, w, h, &rcSrc, &rcDest);
    // Nothing is drawn when clipping leaves an empty destination.
    if (rcDest.right <= rcDest.left || rcDest.bottom <= rcDest.top) return;
    index.BltRegion(lpTarget, &rcDest, szName, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
}

// ---- Settings -----------------------------------------------------------------------------------

CConfig::CConfig()
    : m_bDone(1),
      m_nWriteFailure(USERFILE_WRITTEN),
      m_nFps(60),
      m_nVolume(100),
      m_dwButtons{1, 2, 4},
      m_nFpsIndex(0),
      m_nVolumeLevel(CONFIG_VOLUME_LEVELS),
      m_nRow(CONFIG_ROW_FPS),
      m_nColumn(-1),
      m_Latches{},
      m_bButtonLatch(0),
      m_nSave(SAVE_NONE),
      m_pWriter(&m_OwnWriter) {
    // Each latch gets its key and starts released.
    for (int i = 0; i < CONFIG_LATCHES; ++i) m_Latches[i] = CONFIGLATCH{kLatchKeys[i], 0};
    // The input layer, below the settings, reads the joysticks' buttons through the game's masks.
    if (this == &g_Config) CInputState::SetButtonMasks(m_dwButtons);
}

CConfig::~CConfig() {}

void CConfig::SetDefaults() {
    // Going through SetFps also brings g_bFrameSkip back to the 60-frame setting.
    SetFps(0);
    m_nVolumeLevel = CONFIG_VOLUME_LEVELS;
    m_nVolume = 100;
    for (int k = 0; k < CONFIG_ACTIONS; ++k) m_dwButtons[k] = kDefaultButtons[k];
}

int CConfig::ReadFile() {
    CBgmWave::SetVolumeScaler(ScaleConfigVolume);
    SetDefaults();
    // What a write cut short by the end of the program left beside the file.
    RemoveReplacementLeftover(CONFIG_FILE_PATH);
    CFile* pFile = nullptr;
    // With no file the defaults stand, nothing is reported and the result is 0.
    if (FileOpen(&pFile, CONFIG_FILE_PATH) != FILE_OK) return 0;
    int nFound = ReadText(reinterpret_cast<const char*>(pFile->GetMemory()), pFile->GetSize());
    FileClose(pFile);
    // The game always writes all five, so a file that lacks one was cut or overwritten: the player
    // would otherwise find a setting gone back to its default without a word.
    int nMissing = CONFIG_SETTINGS - nFound;
    // Example: a file that holds only CFG_FPS and CFG_VOL gives nMissing 3 and the plural report.
    if (nMissing == 1)
        ReportDataError(CONFIG_FILE_PATH, "damaged: 1 of the %d settings is not in it, so it is the default",
                        CONFIG_SETTINGS);
    else if (nMissing > 1)
        ReportDataError(CONFIG_FILE_PATH, "damaged: %d of the %d settings are not in it, so they are the defaults",
                        nMissing, CONFIG_SETTINGS);
    return 1;
}

// Lines end at LF (a CR before it is white space to the scanner); a line longer than the buffer
// goes on as the next line, as fgets hands it over.
int CConfig::ReadText(const char* pText, size_t nSize) {
    char szLine[CONFIG_LINE_MAX];
    unsigned nSeen = 0;
    rvm::string key;
    rvm::vector<rvm::string> values;
    size_t nPos = 0;
    while (nPos < nSize) {
        size_t n = 0;
        while (nPos < nSize && n < sizeof(szLine) - 1) {
            char c = pText[nPos++];
            szLine[n++] = c;
            if (c == '\n') break;
        }
        szLine[n] = 0;
        if (!SplitKeyLine(szLine, &key, &values)) continue;
        int nSetting = ParseLine(key.c_str(), values);
        // One bit per setting, so a key given twice counts once; its later line's value is the one
        // kept.
        if (nSetting >= 0) nSeen |= 1u << nSetting;
    }
    int nFound = 0;
    for (int k = 0; k < CONFIG_SETTINGS; ++k) nFound += (nSeen >> k) & 1;
    return nFound;
}

int CConfig::ParseLine(const char* pszKey, const rvm::vector<rvm::string>& values) {
    if (!pszKey) return -1;
    // A key with no value reads as 0: 60 frames, volume level 0, or the action's default button.
    int nValue = values.empty() ? 0 : ToInt(values[0]);
    if (HasPrefix(pszKey, "CFG_FPS")) {
        // Only exactly 30 selects the 30-frame setting; any other figure gives 60.
        SetFps(nValue == kFpsValues[1] ? 1 : 0);
        return 0;
    }
    if (HasPrefix(pszKey, "CFG_VOL")) {
        // Integer division: 75 gives level 7 and volume 70, a negative figure gives level 0, and a
        // figure past the top is held to CONFIG_VOLUME_LEVELS.
        int nLevel = nValue / 10;
        m_nVolumeLevel = nLevel < 0 ? 0 : (nLevel > CONFIG_VOLUME_LEVELS ? CONFIG_VOLUME_LEVELS : nLevel);
        m_nVolume = m_nVolumeLevel * 10;
        return 1;
    }
    for (int k = 0; k < CONFIG_ACTIONS; ++k) {
        // A button number that no mask bit stands for keeps the action's default.
        if (HasPrefix(pszKey, kButtonKeys[k])) {
            // Button n becomes bit n - 1 (button 3 gives mask 4); the result 2 + k is the
            // setting's bit in ReadText.
            m_dwButtons[k] = (nValue >= 1 && nValue <= 32) ? (1u << (nValue - 1)) : kDefaultButtons[k];
            return 2 + k;
        }
    }
    return -1;
}

// The lowest set bit's button number: mask 4 gives 3 and mask 0 gives 0, the inverse of ParseLine
// for single-bit masks.
int CConfig::ButtonNumber(DWORD dwMask) {
    for (int b = 0; b < 32; ++b)
        if (dwMask & (1u << b)) return b + 1;
    return 0;
}

// One line per setting in a fixed order, each in the form ParseLine reads back, so a written file
// reports none missing.
rvm::vector<rvm::string> CConfig::MakeLines() const {
    char szLine[64];
    rvm::vector<rvm::string> lines;
    snprintf(szLine, sizeof(szLine), "#%s %d\n", "CFG_FPS", m_nFps);
    lines.emplace_back(szLine);
    snprintf(szLine, sizeof(szLine), "#%s %d\n", "CFG_VOL", m_nVolume);
    lines.emplace_back(szLine);
    for (int k = 0; k < CONFIG_ACTIONS; ++k) {
        snprintf(szLine, sizeof(szLine), "#%s %d\n", kButtonKeys[k], ButtonNumber(m_dwButtons[k]));
        lines.emplace_back(szLine);
    }
    return lines;
}

void CConfig::MakeFileBytes(rvm::vector<uint8_t>* pBytes) const {
    pBytes->clear();
    for (const rvm::string& line : MakeLines()) {
        const rvm::string text = ToCrLf(line.c_str());
        pBytes->insert(pBytes->end(), text.begin(), text.end());
    }
}

// Writes directly through WriteUserFile rather than through m_pWriter; pnWhy receives its failure
// reason.
int CConfig::WriteFile(int* pnWhy) {
    rvm::vector<uint8_t> bytes;
    MakeFileBytes(&bytes);
    return WriteUserFile(CONFIG_FILE_PATH, bytes.data(), static_cast<uint32_t>(bytes.size()), pnWhy);
}

void CConfig::SetFps(int nIndex) {
    // Any index is held to 0 or 1.
    m_nFpsIndex = nIndex < 0 ? 0 : (nIndex > 1 ? 1 : nIndex);
    m_nFps = kFpsValues[m_nFpsIndex];
    if (this == &g_Config) g_bFrameSkip = IsFrameSkip();
}

void CConfig::SetVolume(int nLevel) {
    int nClamped = nLevel < 0 ? 0 : (nLevel > CONFIG_VOLUME_LEVELS ? CONFIG_VOLUME_LEVELS : nLevel);
    // Beeps only on the volume row and only when the level really changes, so pressing left at
    // level 0 is silent.
    if (m_nRow == CONFIG_ROW_VOLUME && nClamped != m_nVolumeLevel) Beep();
    m_nVolumeLevel = nClamped;
    m_nVolume = nClamped * 10;
}

// Volume 100 gives 1.0, 50 gives 0.75 and 0 gives 0.5: the setting never goes fully silent.
double CConfig::VolumeFactor() const { return (m_nVolume * 0.5 + 50) * 0.01; }

LONG CConfig::ScaleVolume(LONG lVolume) const {
    // With factor 0.5, an input of 0 becomes -5000 and -10000 stays -10000; std::trunc rounds
    // toward zero.
    return static_cast<LONG>(std::trunc(VolumeFactor() * (lVolume + 10000) - 10000));
}

int CConfig::MapButtons(DWORD dwRaw) const { return CInputState::MapButtons(dwRaw, m_dwButtons); }

// ---- The settings screen ------------------------------------------------------------------------

int CConfig::Load(IDirect3DDevice7* lpDevice) {
    // Whatever an earlier Load built is released before the new surfaces take its place.
    Release();
    if (!m_Picture.LoadFromFile(lpDevice, CONFIG_PICTURE_PATH, nullptr, MEM_VIDEO)) return 0;
    if (!m_Index.LoadIndex(lpDevice, CONFIG_INDEX_DIR, CONFIG_INDEX_FILE)) return 0;
    m_Index.SetColorKeyGreen();
    m_RowCursor.SetKind(kRowCursorKind);
    m_ColumnCursor.SetKind(kColumnCursorKind);
    // Load's result is whether the failure surface could be attached.
    return m_Failure.Attach(CreateDevicePlaneSurface(lpDevice, kFailureWidth, kFailureHeight, MEM_VIDEO));
}

void CConfig::Release() {
    m_Picture.Release();
    m_Failure.Release();
    m_Index.Clear();
    m_RowCursor.Free();
    m_ColumnCursor.Free();
}

void CConfig::Beep() const { PlaySoundFile(CONFIG_BEEP_PATH); }

void CConfig::Start() {
    m_bDone = 0;
    // Clearing the failure lets the help line show again on this visit.
    m_nWriteFailure = USERFILE_WRITTEN;
    // A write of an earlier visit that the close of its run waited for is over; no one takes its
    // result.
    m_nSave = SAVE_NONE;
    int nInput = CInputState::GetInput(0);
    // Keys already held on entry count as latched, so the press that opened the screen does not
    // act on it.
    for (CONFIGLATCH& latch : m_Latches) latch.bLatched = CKeyRecorder::IsKeyDown(nInput, latch.nVirtKey);
    m_bButtonLatch = 0;
    ReadFile();
    m_nRow = CONFIG_ROW_FPS;
    m_nColumn = -1;
    m_RowCursor.SetKind(kRowCursorKind);
    m_RowCursor.Start(kCursorSpeed, 0.0f);
    m_ColumnCursor.SetKind(kColumnCursorKind);
    m_ColumnCursor.Start(kCursorSpeed, 0.0f);
    PlaceCursors();
}

// Fires once per press: the latch holds until Update's last loop sees the key released.
int CConfig::IsPressed(int nLatch, int nInput) {
    CONFIGLATCH& latch = m_Latches[nLatch];
    if (latch.bLatched || !CKeyRecorder::IsKeyDown(nInput, latch.nVirtKey)) return 0;
    latch.bLatched = 1;
    return 1;
}

void CConfig::Update() {
    int nInput = CInputState::GetInput(0);
    // Rows get no input while a save is pending.
    if (m_nSave != SAVE_NONE) {
        UpdateSave();
        // No key acts while the file is written, but the keys let go are seen: the first press
        // after it acts, and a key still held from the press that left does not.
        if (!IsExitButtonDown(nInput)) m_bButtonLatch = 0;
    } else {
        switch (m_nRow) {
        case CONFIG_ROW_FPS: UpdateFpsRow(nInput); break;
        case CONFIG_ROW_VOLUME: UpdateVolumeRow(nInput); break;
        case CONFIG_ROW_BUTTONS: UpdateButtonRow(nInput); break;
        default: UpdateExitRow(nInput); break;
        }
    }
    PlaceCursors();
    for (CONFIGLATCH& latch : m_Latches)
        if (latch.bLatched && !CKeyRecorder::IsKeyDown(nInput, latch.nVirtKey)) latch.bLatched = 0;
}

void CConfig::UpdateFpsRow(int nInput) {
    // The bitwise | evaluates both calls, so both latches are set, and holding left and right
    // together toggles only once.
    if (IsPressed(CONFIG_LATCH_LEFT, nInput) | IsPressed(CONFIG_LATCH_RIGHT, nInput)) {
        SetFps(1 - m_nFpsIndex);
        Beep();
    }
    MoveRow(nInput);
}

void CConfig::UpdateVolumeRow(int nInput) {
    // The music's volume is pushed only when a press changed the level.
    int nLevel = m_nVolumeLevel;
    if (IsPressed(CONFIG_LATCH_LEFT, nInput)) SetVolume(m_nVolumeLevel - 1);
    if (IsPressed(CONFIG_LATCH_RIGHT, nInput)) SetVolume(m_nVolumeLevel + 1);
    if (nLevel != m_nVolumeLevel) g_BgmWave.ApplyVolume();
    MoveRow(nInput);
}

void CConfig::UpdateButtonRow(int nInput) {
    JOYINFOEX info;
    // With no joystick read, no button counts as held.
    DWORD dwRaw = CInputState::ReadJoystick(0, &info) ? info.dwButtons : 0;
    // Exactly one button must be held; a press assigns once, and the latch is freed only when none
    // or several are held.
    if (CountBits(dwRaw) == 1) {
        if (!m_bButtonLatch) {
            m_bButtonLatch = 1;
            AssignButton(dwRaw);
        }
    } else {
        m_bButtonLatch = 0;
    }
    // AssignButton may already have moved to the exit row.
    if (m_nRow != CONFIG_ROW_BUTTONS) return;
    if (IsPressed(CONFIG_LATCH_UP, nInput)) {
        Beep();
        // Up above the first action goes to the volume row, down past the last to the exit row.
        if (--m_nColumn < 0) EnterRow(CONFIG_ROW_VOLUME, 0);
    } else if (IsPressed(CONFIG_LATCH_DOWN, nInput)) {
        Beep();
        if (++m_nColumn >= CONFIG_ACTIONS) EnterRow(CONFIG_ROW_EXIT, 1);
    }
}

// A button already serving another action trades places with the selected action's button.
void CConfig::AssignButton(DWORD dwButton) {
    // A column of -1 is taken as the first action.
    int nColumn = m_nColumn < 0 ? 0 : m_nColumn;
    for (int k = 0; k < CONFIG_ACTIONS; ++k) {
        // Example: masks {1, 2, 4} with action 0 selected and button 2 pressed become {2, 1, 4}.
        if (k != nColumn && m_dwButtons[k] == dwButton) {
            m_dwButtons[k] = m_dwButtons[nColumn];
            break;
        }
    }
    m_dwButtons[nColumn] = dwButton;
    Beep();
    // Selection moves to the next action, and past the last one to the exit row.
    m_nColumn = nColumn + 1;
    if (m_nColumn >= CONFIG_ACTIONS) EnterRow(CONFIG_ROW_EXIT, 1);
}

int CConfig::IsExitButtonDown(int nInput) const {
    return (nInput & INPUT_BUTTONS) != 0 || CInputState::IsAnyJoyButton();
}

void CConfig::UpdateExitRow(int nInput) {
    int bAct = IsExitButtonDown(nInput);
    // m_bButtonLatch is shared with the button row: a button still held from the last assignment
    // does not exit at once.
    bAct |= IsPressed(CONFIG_LATCH_ENTER, nInput);
    if (!bAct) {
        m_bButtonLatch = 0;
    } else if (!m_bButtonLatch) {
        m_bButtonLatch = 1;
        Exit();
        return;
    }
    MoveRow(nInput);
}

void CConfig::MoveRow(int nInput) {
    if (IsPressed(CONFIG_LATCH_UP, nInput)) {
        Beep();
        // Rows wrap in both directions; the second argument tells EnterRow which end of the button
        // row to select.
        EnterRow(m_nRow == CONFIG_ROW_FPS ? CONFIG_ROW_EXIT : m_nRow - 1, 0);
    } else if (IsPressed(CONFIG_LATCH_DOWN, nInput)) {
        Beep();
        EnterRow(m_nRow == CONFIG_ROW_EXIT ? CONFIG_ROW_FPS : m_nRow + 1, 1);
    }
}

void CConfig::EnterRow(int nRow, int bFromAbove) {
    m_nRow = nRow;
    m_nColumn = -1;
    if (nRow != CONFIG_ROW_BUTTONS) return;
    // Entering from above selects the first action, from below the last.
    m_nColumn = bFromAbove ? 0 : CONFIG_ACTIONS - 1;
    m_RowCursor.SetKind(kRowCursorKind);
    m_RowCursor.Start(kCursorSpeed, 0.0f);
}

void CConfig::PlaceCursors() {
    m_RowCursor.SetPosition(kRowCursorX, kRowCursorY[m_nRow]);
    if (m_nRow == CONFIG_ROW_BUTTONS && m_nColumn >= 0 && m_nColumn < CONFIG_ACTIONS)
        m_ColumnCursor.SetPosition(kColumnCursorX, kColumnCursorY[m_nColumn]);
    else
        m_ColumnCursor.Hide();
}

void CConfig::DrawRegion(IDirectDrawSurface7* lpTarget, const char* pszName, int x, int y) {
    int w = 0, h = 0;
    m_Index.GetRegionSize(pszName, &w, &h);
    // A region for which the index gives no size is not drawn.
    if (w <= 0 || h <= 0) return;
    RECT rcDest = {x, y, x + w, y + h};
    m_Index.BltRegion(lpTarget, &rcDest, pszName, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
}

void CConfig::Draw(IDirectDrawSurface7* lpTarget) {
    if (!lpTarget) return;
    int w = 0, h = 0;
    m_Picture.GetSize(&w, &h);
    RECT rcDest = {0, 0, w, h};
    if (w > 0 && h > 0) m_Picture.BltTo(lpTarget, &rcDest, nullptr, DDBLT_WAIT, nullptr);
    if (m_nFpsIndex == 0)
        DrawRegion(lpTarget, "skip_60", 305, 80);
    else
        DrawRegion(lpTarget, "skip_30", 472, 80);
    char szName[32];
    // Level 0 draws no volume picture; level 7 draws region "vol_70".
    if (m_nVolumeLevel > 0) {
        snprintf(szName, sizeof(szName), "vol_%d0", m_nVolumeLevel);
        DrawRegion(lpTarget, szName, 302, 136);
    }
    for (int k = 0; k < CONFIG_ACTIONS; ++k) {
        // The region name joins the action and its button number, such as "btn_jump2".
        snprintf(szName, sizeof(szName), "%s%d", kButtonRegions[k], ButtonNumber(m_dwButtons[k]));
        DrawRegion(lpTarget, szName, 307, kButtonY[k]);
    }
    static const char* const kHelp[CONFIG_ROWS] = {"skip_60_info", "vol_info", "btn_info", "exit_info"};
    // On the frame-rate row the help text follows the current choice.
    const char* pszHelp = (m_nRow == CONFIG_ROW_FPS && m_nFpsIndex == 1) ? "skip_30_info" : kHelp[m_nRow];
    // A failure message takes the help line's place at the same position.
    if (m_nWriteFailure != USERFILE_WRITTEN) {
        RECT rcFailure = {kHelpX, kHelpY, kHelpX + kFailureWidth, kHelpY + kFailureHeight};
        m_Failure.BltTo(lpTarget, &rcFailure, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
    } else {
        DrawRegion(lpTarget, pszHelp, kHelpX, kHelpY);
    }
    m_RowCursor.Draw(lpTarget, m_Index);
    m_ColumnCursor.Draw(lpTarget, m_Index);
}

// The file is written on the writer's thread: its syncs to the disk take far longer than a tick.
// Its result is taken a tick later at the earliest, whatever the thread's speed, so that a run's
// ticks repeat.
void CConfig::Exit() {
    // A second exit while a save is pending keeps the current state, so no second write begins.
    if (m_nSave == SAVE_NONE) m_nSave = SAVE_WANTED;
    StartSave();
}

void CConfig::StartSave() {
    // While the writer is still busy the state stays SAVE_WANTED, and UpdateSave tries again each
    // tick.
    if (m_nSave != SAVE_WANTED || m_pWriter->IsStarted()) return;
    // The bytes are taken from the settings as they are at this moment.
    MakeFileBytes(&m_pWriter->GetBytes());
    m_pWriter->Start(CONFIG_FILE_PATH);
    m_nSave = SAVE_WRITING;
}

void CConfig::UpdateSave() {
    if (m_nSave == SAVE_WANTED) {
        StartSave();
        return;
    }
    int bWritten = 0;
    int nWhy = USERFILE_FAILED;
    // Nothing changes until the writer hands over a result.
    if (!m_pWriter->TakeResult(&bWritten, &nWhy)) return;
    m_nSave = SAVE_NONE;
    EndSave(bWritten, nWhy);
}

// Never claim a save that did not happen: the screen stays and says why, once.
void CConfig::EndSave(int bWritten, int nWhy) {
    // Only the first failure keeps the screen open with its message; a later failure or any
    // success closes it.
    if (!bWritten && m_nWriteFailure == USERFILE_WRITTEN) {
        ShowWriteFailure(nWhy);
        return;
    }
    m_RowCursor.Free();
    m_ColumnCursor.Free();
    m_bDone = 1;
}

// The settings still hold until the program ends; the player learns that they will not come back.
void CConfig::ShowWriteFailure(int nWhy) {
    char szNotSaved[128];
    snprintf(szNotSaved, sizeof(szNotSaved), kNotSavedFormat, UserFileFailureText(nWhy));
    const char* lines[2] = {szNotSaved, kThisRunOnly};
    m_Failure.WriteTextLines(lines, 2, kFailureTextHeight);
    // Storing the reason makes Draw show m_Failure and lets the next failed exit close the screen.
    m_nWriteFailure = nWhy;
}
