/*
 * Loads a cut-scene script and plays out its timing. Load runs Parse, which reads the '#' lines
 * into shots of commands, then Prepare, which loads the pictures, messages and voices the commands
 * name into maps keyed by name (messages by MessageKey), and TellUser passes the collected reports
 * on. While playing, SetShot starts a shot's clock, and GetNewCommands hands back the commands
 * whose times fall in the half-open span since the last query; the caller moves pictures with
 * SetPicturePos and SetPictureVisible and draws them with DrawBacks and DrawChars. Unload returns
 * to the empty state, Reset to the starting one.
 */
#include "scene/Script.h"

#include <cstdio>
#include <cstring>

#include "engine/motion/AppTimer.h"
#include "engine/base/Log.h"
#include "engine/sound/PCMManagerTask.h"
#include "engine/sound/Sound.h"
#include "engine/base/Util.h"
#include "engine/picture/SurfaceUtil.h"
#include "pack/teskFile.h"
#include "rvm/rvm_stl.h"

namespace {

// Skips space, tab, CR, LF and the full-width space.
const char* SkipWhite(const char* p)
{
    // The terminating zero is none of the skipped bytes, so the loop always stops at the string's
    // end.
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            p++;
        } else if (c == 0x81 && static_cast<unsigned char>(p[1]) == 0x40) {
            p += 2;
        } else {
            return p;
        }
    }
}

const char* SkipWord(const char* p)
{
    // A word runs to the first blank or the end; any other byte, one byte at a time, belongs to
    // it.
    while (*p && SkipWhite(p) == p) {
        p++;
    }
    return p;
}

// One line of at most SCRIPT_LINE_MAX bytes without its line end; the rest of a longer line is
// read and dropped, so it cannot pass for a line of its own. False at the end of the file.
bool ReadLine(CFile* pFile, char* pszLine)
{
    // The size passed leaves room for SCRIPT_LINE_MAX bytes and the terminator.
    if (!FileGets(pszLine, SCRIPT_LINE_MAX + 1, pFile)) {
        return false;
    }
    size_t n = std::strlen(pszLine);
    bool bWhole = n > 0 && pszLine[n - 1] == '\n';
    char szRest[256];
    // Only a full buffer without a line end means more of the line follows; that rest is read in
    // 256-byte pieces until one ends in a line end or the file ends. Worked: a 5000-byte line
    // keeps its first 3072 bytes and consumes the other 1928.
    while (!bWhole && n == SCRIPT_LINE_MAX && FileGets(szRest, sizeof(szRest), pFile)) {
        const size_t nRest = std::strlen(szRest);
        bWhole = nRest > 0 && szRest[nRest - 1] == '\n';
    }
    // Both bytes of a CR LF ending go.
    while (n > 0 && (pszLine[n - 1] == '\n' || pszLine[n - 1] == '\r')) {
        pszLine[--n] = '\0';
    }
    return true;
}

bool IsPictureCommand(int nId)
{
    // Each of these commands names its picture file in params[0].
    return nId == SCRIPT_IMAGE_BACK || nId == SCRIPT_IMAGE_CHAR || nId == SCRIPT_BLACK_IN || nId == SCRIPT_WHITE_IN;
}

} // namespace

CScript::~CScript()
{
    Unload();
}

int CScript::Load(IDirect3DDevice7* lpDevice, const char* pszFolder)
{
    Unload();
    const rvm::string folder = pszFolder ? pszFolder : "";
    // Prepare runs only after Parse succeeded; TellUser runs either way, so a script that cannot
    // be opened is still reported.
    const int bLoaded = Parse((folder + SCRIPT_FILE_NAME).c_str()) && Prepare(lpDevice, folder.c_str());
    TellUser();
    if (!bLoaded) {
        return 0;
    }
    // A script without shots still loads and returns 1; it is only reported.
    if (m_Shots.empty()) {
        ReportDataError(m_strPath.c_str(), "the script has no shot: there is nothing to play");
    }
    Reset();
    return 1;
}

void CScript::TellUser()
{
    // m_nToldReports makes a repeat call pass on only the reports added since, such as glyph
    // errors from PrepareMessages.
    for (; m_nToldReports < m_Reports.size(); m_nToldReports++) {
        ReportDataError(m_strPath.c_str(), "%s", m_Reports[m_nToldReports].c_str());
    }
}

int CScript::Parse(const char* pszPath)
{
    // Kept even when opening fails, so TellUser can still name the file.
    m_strPath = pszPath ? pszPath : "";
    CFile* pFile = nullptr;
    if (FileOpen(&pFile, pszPath) != 0 || !pFile) {
        ReportScriptError(&m_Reports, "%s の読み込みに失敗しました\n", pszPath);
        return 0;
    }
    rvm::vector<char> line(SCRIPT_LINE_MAX + 1);
    // The shot being read; a shot that is never ended is not kept.
    std::unique_ptr<CScriptShot> pShot;
    while (ReadLine(pFile, line.data())) {
        // Comments go before the '#' test, so a commented-out line is ignored.
        CutComment(line.data());
        const char* p = SkipWhite(line.data());
        // Lines that do not start with '#' after blanks are skipped.
        if (*p != '#') {
            continue;
        }
        const char* pEnd = SkipWord(p + 1);
        const rvm::string keyword(p + 1, pEnd);
        const char* pRest = SkipWhite(pEnd);
        if (keyword == "BEGIN_SHOT") {
            // A BEGIN_SHOT while a shot is open drops the open one.
            pShot = std::make_unique<CScriptShot>();
        } else if (keyword == "CMD" && pShot) {
            pShot->AddCommand(pRest, &m_Reports);
        } else if (keyword == "END_SHOT" && pShot) {
            // Only END_SHOT's first word counts; anything else, or nothing, means no key wait. The
            // move leaves pShot empty, so later CMD lines are ignored until the next BEGIN_SHOT.
            pShot->SetWaitKey(rvm::string(pRest, SkipWord(pRest)) == "WAIT_KEY");
            m_Shots.push_back(std::move(pShot));
        }
    }
    FileClose(pFile);
    if (pShot) {
        // Most likely a file cut short: the user hears of the shot the scene will not show.
        ReportDataError(pszPath, "the last shot has no #END_SHOT and is left out");
    }
    // Once the file opened, Parse returns 1 however many commands were reported.
    return 1;
}

int CScript::Prepare(IDirect3DDevice7* lpDevice, const char* pszFolder)
{
    const rvm::string folder = pszFolder ? pszFolder : "";
    for (size_t s = 0; s < m_Shots.size(); s++) {
        for (const SCRIPTCMD& cmd : m_Shots[s]->GetCommands()) {
            if (IsPictureCommand(cmd.nId)) {
                // LoadPicture skips names already loaded, so the first command to name a picture
                // decides whether it is a background.
                LoadPicture(lpDevice, folder, cmd.params[0], cmd.nId != SCRIPT_IMAGE_CHAR);
            } else if (cmd.nId == SCRIPT_MSG) {
                // A later message with the same shot, time and twin number replaces the earlier
                // one.
                m_Messages[MessageKey(static_cast<int>(s), cmd.nTime, cmd.nTwin)] =
                    std::make_unique<CScriptMsg>(cmd.params[2]);
            } else if (cmd.nId == SCRIPT_VOICE && g_bSoundOn) {
                LoadVoice(folder, cmd.params[0]);
            }
        }
    }
    // Here, on the loading thread: made on the pictures' second draws, the run forms of a shot's
    // pictures took some 9 million instructions of one tick.
    IDirectDrawSurface7* lpScratch = CreateDevicePlaneSurface(lpDevice, SCREEN_WIDTH, SCREEN_HEIGHT, MEM_VIDEO);
    for (auto& entry : m_Pictures) {
        PrepareKeyedDraws(lpScratch, entry.second->surface.GetSurface(), nullptr);
    }
    SafeRelease(lpScratch);
    // Returns 1 even when pictures or voices failed to load; those names are simply missing from
    // the maps.
    return 1;
}

void CScript::LoadPicture(IDirect3DDevice7* lpDevice, const rvm::string& folder, const rvm::string& name, int bBack)
{
    if (name.empty() || m_Pictures.count(name)) {
        return;
    }
    auto pPicture = std::make_unique<SCRIPTPICTURE>();
    // A picture that fails to load is not added, so later lookups of its name give null.
    if (!pPicture->surface.LoadFromFile(lpDevice, (folder + name).c_str(), nullptr, MEM_VIDEO)) {
        return;
    }
    // The green key is what DDBLT_KEYSRC drops in DrawKind.
    pPicture->surface.SetColorKeyGreen();
    pPicture->bBack = bBack;
    pPicture->strName = name;
    m_Pictures[name] = std::move(pPicture);
}

void CScript::LoadVoice(const rvm::string& folder, const rvm::string& name)
{
    if (name.empty() || m_Voices.count(name)) {
        return;
    }
    LPDIRECTSOUNDBUFFER lpBuffer = LoadWaveSoundBuffer((folder + name).c_str());
    if (!lpBuffer) {
        return;
    }
    // The entry is made only once the buffer exists, so no voice is kept without one.
    SCRIPTVOICE& voice = m_Voices[name];
    voice.strName = name;
    voice.lpBuffer = lpBuffer;
    // Kept because StopVoices drops the buffer's own volume to DSBVOLUME_MIN.
    lpBuffer->GetVolume(&voice.lVolume);
}

int CScript::PrepareMessages(CScriptMsgWin* pWin, CAntiCharCache* pCache)
{
    if (!pWin || !pCache) {
        return 0;
    }
    // A message whose glyphs fail has been reported by the window; the others go on.
    int bAll = 1;
    for (auto& entry : m_Messages) {
        const rvm::string& text = entry.second->GetText();
        // The &= keeps going after a failure, so every message's glyphs are tried.
        bAll &= pWin->CacheGlyphs(text.c_str(), static_cast<int>(text.size()), pCache, &m_Reports);
    }
    return bAll;
}

void CScript::Unload()
{
    m_Shots.clear();
    m_Reports.clear();
    m_nToldReports = 0;
    m_Pictures.clear();
    m_Messages.clear();
    // Voices are stopped before their buffers are released.
    HaltVoices();
    for (auto& entry : m_Voices) {
        // Each entry holds one reference to its buffer, given up here.
        entry.second.lpBuffer->Release();
    }
    m_Voices.clear();
    m_nShot = 0;
}

void CScript::Reset()
{
    for (auto& entry : m_Pictures) {
        SCRIPTPICTURE& picture = *entry.second;
        picture.x = picture.y = picture.z = 0;
        picture.bVisible = 0;
    }
    HaltVoices();
    // The shot clock is not restarted here; SetShot does that.
    m_nShot = 0;
}

void CScript::HaltVoices()
{
    for (auto& entry : m_Voices) {
        entry.second.lpBuffer->Stop();
    }
}

void CScript::StopVoices()
{
    for (auto& entry : m_Voices) {
        LPDIRECTSOUNDBUFFER lpBuffer = entry.second.lpBuffer;
        if (IsSoundBufferPlaying(lpBuffer)) {
            FadeOutSoundBuffer(lpBuffer);
            lpBuffer->SetVolume(DSBVOLUME_MIN);
        }
    }
}

// ---- The clock ------------------------------------------------------------------------------------

void CScript::SetShot(int nShot)
{
    // Start and last query both take now, so the first query's span begins at time 0 of the shot.
    m_nShot = nShot;
    m_dwShotStart = m_dwLastQuery = CAppTimer::GetElapsed(0);
}

const CScriptShot* CScript::GetShotAt(int nShot) const
{
    // An index out of range gives null, and every clock method then does nothing for that shot.
    return nShot >= 0 && nShot < GetShotCount() ? m_Shots[nShot].get() : nullptr;
}

int CScript::IsWaitKey() const
{
    const CScriptShot* pShot = GetShotAt(m_nShot);
    return pShot ? pShot->IsWaitKey() : 0;
}

int CScript::HasPending() const
{
    const CScriptShot* pShot = GetShotAt(m_nShot);
    if (!pShot || pShot->GetCommands().empty()) {
        return 0;
    }
    // Both sides widen to long long, so a negative last time compares without unsigned wrap.
    // Worked: last time 2000 with 2000 ms gone is still pending, because the span so far excludes
    // 2000.
    return static_cast<long long>(pShot->GetLastTime()) >= static_cast<long long>(m_dwLastQuery - m_dwShotStart);
}

void CScript::GetNewCommands(rvm::vector<const SCRIPTCMD*>& out, DWORD dwNow)
{
    const CScriptShot* pShot = GetShotAt(m_nShot);
    // A now that is not after the last query returns nothing and leaves the last query as it was.
    if (dwNow <= m_dwLastQuery || !pShot) {
        return;
    }
    // The differences are taken in DWORD so a wrapped timer still gives elapsed time, then widened
    // so the test against the int time is signed. Worked: start 1000, last 1000, now 1300 returns
    // commands with 0 <= time < 300; a negative time is never returned.
    const long long nFrom = static_cast<DWORD>(m_dwLastQuery - m_dwShotStart);
    const long long nTo = static_cast<DWORD>(dwNow - m_dwShotStart);
    for (const SCRIPTCMD& cmd : pShot->GetCommands()) {
        if (cmd.nTime >= nFrom && cmd.nTime < nTo) {
            // Pointers into the shot's own command list: they hold until the script is unloaded or
            // loaded again.
            out.push_back(&cmd);
        }
    }
    m_dwLastQuery = dwNow;
}

void CScript::GetRemainingCommands(rvm::vector<const SCRIPTCMD*>& out)
{
    const CScriptShot* pShot = GetShotAt(m_nShot);
    // A shot whose last time is negative has nothing that a query could ever return.
    if (!pShot || pShot->GetCommands().empty() || pShot->GetLastTime() < 0) {
        return;
    }
    // The window is half-open: asking for one past the last time takes the last command too.
    GetNewCommands(out, m_dwShotStart + static_cast<DWORD>(pShot->GetLastTime()) + 1);
}

// ---- Pictures, messages, voices ------------------------------------------------------------------

SCRIPTPICTURE* CScript::FindFirstPicture(int nId)
{
    const CScriptShot* pShot = GetShotAt(m_nShot);
    if (!pShot) {
        return nullptr;
    }
    for (const SCRIPTCMD& cmd : pShot->GetCommands()) {
        // Commands of that id whose picture is not loaded are passed over.
        SCRIPTPICTURE* pPicture = cmd.nId == nId && !cmd.params.empty() ? FindPicture(cmd.params[0]) : nullptr;
        if (pPicture) {
            return pPicture;
        }
    }
    return nullptr;
}

SCRIPTPICTURE* CScript::FindPicture(const rvm::string& name)
{
    auto it = m_Pictures.find(name);
    return it == m_Pictures.end() ? nullptr : it->second.get();
}

void CScript::SetPicturePos(const rvm::string& name, int x, int y, int z)
{
    if (SCRIPTPICTURE* pPicture = FindPicture(name)) {
        pPicture->x = x;
        pPicture->y = y;
        pPicture->z = z;
    }
}

void CScript::SetPictureVisible(const rvm::string& name, int bVisible)
{
    if (SCRIPTPICTURE* pPicture = FindPicture(name)) {
        pPicture->bVisible = bVisible;
    }
}

POINT CScript::GetPicturePos(const rvm::string& name)
{
    const SCRIPTPICTURE* pPicture = FindPicture(name);
    return pPicture ? POINT{pPicture->x, pPicture->y} : POINT{-1, -1};
}

CScriptMsg* CScript::FindMessage(const rvm::string& key)
{
    auto it = m_Messages.find(key);
    return it == m_Messages.end() ? nullptr : it->second.get();
}

SCRIPTVOICE* CScript::FindVoice(const rvm::string& name)
{
    auto it = m_Voices.find(name);
    return it == m_Voices.end() ? nullptr : &it->second;
}

rvm::string CScript::MessageKey(int nShot, int nTime, int nTwin)
{
    char szKey[64];
    // Worked: shot 2, time 1500 gives "msg=s002:t00001500"; twin 1 gives the same with ":1" after
    // it. A twin of 0 or below adds nothing.
    if (nTwin > 0) {
        snprintf(szKey, sizeof(szKey), "msg=s%03d:t%08d:%d", nShot, nTime, nTwin);
    } else {
        snprintf(szKey, sizeof(szKey), "msg=s%03d:t%08d", nShot, nTime);
    }
    return szKey;
}

// ---- Drawing --------------------------------------------------------------------------------------

void CScript::DrawBacks(IDirectDrawSurface7* lpDest, int dx, int dy)
{
    DrawKind(lpDest, dx, dy, 1);
}

void CScript::DrawChars(IDirectDrawSurface7* lpDest, int dx, int dy)
{
    DrawKind(lpDest, dx, dy, 0);
}

void CScript::DrawKind(IDirectDrawSurface7* lpDest, int dx, int dy, int bBack)
{
    if (!lpDest) {
        return;
    }
    // By z, equal z in name order: an insertion sort into the reused list.
    m_DrawList.clear();
    for (auto& entry : m_Pictures) {
        SCRIPTPICTURE* pPicture = entry.second.get();
        if (!pPicture->bVisible || pPicture->bBack != bBack) {
            continue;
        }
        auto it = m_DrawList.end();
        // The walk stops at the first z that is not greater, so equal z keep the map's name order.
        // Worked: list [A z0, B z2] and C z1 gives [A, C, B].
        while (it != m_DrawList.begin() && (*(it - 1))->z > pPicture->z) {
            --it;
        }
        m_DrawList.insert(it, pPicture);
    }
    for (SCRIPTPICTURE* pPicture : m_DrawList) {
        int w = 0, h = 0;
        pPicture->surface.GetSize(&w, &h);
        RECT rcSrc, rcDest;
        // The place is clipped, and a picture wholly off the destination is skipped.
        GetClippedBltRects(pPicture->x + dx, pPicture->y + dy, w, h, &rcSrc, &rcDest);
        if (rcDest.right > rcDest.left && rcDest.bottom > rcDest.top) {
            pPicture->surface.BltTo(lpDest, &rcDest, &rcSrc, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
        }
    }
}
