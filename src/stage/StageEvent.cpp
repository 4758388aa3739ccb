// Stage events: prepared once at load, run when their screen comes.
#include "stage/StageEvent.h"

#include <cstdlib>
#include <cstring>

#include "engine/sound/BgmWave.h"
#include "engine/base/DebugOut.h"
#include "engine/base/Log.h"
#include "engine/widget/MsgWin.h"
#include "engine/sound/PCMManagerTask.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/base/Util.h"
#include "stage/EnemyFactory.h"
#include "stage/ObjectLabel.h"
#include "stage/StageData.h"
#include "rvm/rvm_stl.h"

namespace {

// True only when text ends with pszTail; a tail longer than the text gives false before compare is
// reached, so the start position can never wrap below zero.
bool EndsWith(const rvm::string& text, const char* pszTail)
{
    size_t n = strlen(pszTail);
    return text.size() >= n && text.compare(text.size() - n, n, pszTail) == 0;
}

}  // namespace

// Gives a BG0 record its strip surface: the picture, doubled in size for a "200%" scale, is copied
// side by side until the strip is at least 640 wide. It returns 1 on success or for an "Off"
// picture, and 0 on any failure.
int CreateBG0Surface(IDirect3DDevice7* lpDevice, BG0RECORD* pRecord)
{
    if (!pRecord)
        return 0;
    int nScale = pRecord->scale == "200%" ? 2 : 1;
    // The old surface and size are cleared first, so an "Off" picture or any failure leaves the
    // record empty rather than stale.
    SafeRelease(pRecord->lpSurface);
    pRecord->nWidth = 0;
    pRecord->nHeight = 0;
    if (EndsWith(pRecord->picture, "Off"))
        return 1;
    IDirectDrawSurface7* lpPicture = LoadBitmapSurface(lpDevice, pRecord->picture.c_str(), 0);
    if (!lpPicture)
        return 0;
    int w = 0, h = 0;
    GetSurfaceSize(lpPicture, &w, &h);
    // Only the target size is doubled; each Blt below stretches the whole picture into a rectangle
    // of this size.
    w *= nScale;
    h *= nScale;
    if (w <= 0 || h <= 0) {
        SafeRelease(lpPicture);
        return 0;
    }
    // Rounds up: w = 200 gives (640 + 199) / 200 = 4 copies and an 800-wide strip, while w = 640
    // or more gives one copy.
    int nCopies = w >= 640 ? 1 : (640 + w - 1) / w;
    IDirectDrawSurface7* lpStrip = CreateDevicePlaneSurface(lpDevice, w * nCopies, h, 0);
    if (!lpStrip) {
        SafeRelease(lpPicture);
        return 0;
    }
    for (int i = 0; i < nCopies; i++) {
        RECT rcDest = {i * w, 0, (i + 1) * w, h};
        // A failed copy releases both surfaces and returns 0 with the record still empty.
        if (FAILED(lpStrip->Blt(&rcDest, lpPicture, nullptr, DDBLT_WAIT, nullptr))) {
            SafeRelease(lpStrip);
            SafeRelease(lpPicture);
            return 0;
        }
    }
    SafeRelease(lpPicture);
    pRecord->lpSurface = lpStrip;
    // The strip is what the far background scrolls through, so its size is the record's.
    pRecord->nWidth = w * nCopies;
    pRecord->nHeight = h;
    return 1;
}

int CStageData::PrepareEvents(IDirect3DDevice7* lpDevice)
{
    // A failing line is reported inside PrepareEvent and does not stop the rest, so this always
    // returns 1.
    for (const auto& screen : m_Events)
        for (const rvm::string& text : screen.second)
            PrepareEvent(lpDevice, screen.first, text);
    return 1;
}

// The load-time half of the events: surfaces, chat windows and boss labels are built here and
// keyed by screen or boss name, so RunEvent only looks them up. Unknown names are ignored.
void CStageData::PrepareEvent(IDirect3DDevice7* lpDevice, int nScreen, const rvm::string& text)
{
    rvm::string name;
    rvm::vector<rvm::string> args;
    ParseKeyValueLine(text.c_str(), name, args);
    // Every file argument is a path relative to the stage folder.
    const rvm::string folder = m_szStageDir;
    if (name == "LOOP") {
        // This only reports the error; the line stays in the list and RunEvent still applies it.
        if (!args.empty() && atoi(args[0].c_str()) < 1)
            Report(7, "ERROR 17 : LOOPの画面番号は１以上を指定してください [%s]\n", text.c_str());
    } else if (name == "BG0") {
        if (args.empty())
            return;
        BG0RECORD* pRecord = new BG0RECORD;
        pRecord->picture = folder + args[0];
        // The scale is taken only with exactly two arguments; a third argument leaves the default.
        if (args.size() == 2)
            pRecord->scale = args[1];
        if (!CreateBG0Surface(lpDevice, pRecord)) {
            DebugPrintf("Fail to CreateBG0Surface [%s]\n", pRecord->picture.c_str());
            m_Messages.push_back("Fail to CreateBG0Surface [" + pRecord->picture + "]\n");
            delete pRecord;
            return;
        }
        // A later BG0 line for the same screen replaces the earlier record and releases its
        // surface.
        if (BG0RECORD** ppOld = m_BG0List.Find(nScreen)) {
            SafeRelease((*ppOld)->lpSurface);
            delete *ppOld;
        }
        if (!m_BG0List.Set(nScreen, pRecord)) {
            SafeRelease(pRecord->lpSurface);
            delete pRecord;
        }
    } else if (name == "CHAT") {
        if (args.size() < 2)
            return;
        MSGINFO msg;
        // The voice is queued at load so it is ready when the window is shown; a missing third
        // argument leaves the text empty.
        msg.strVoice = folder + args[1];
        msg.strText = args.size() >= 3 ? args[2] : rvm::string();
        msg.bCloseOnVoiceEnd = 1;
        if (m_pSound)
            m_pSound->QueueStageSound(msg.strVoice.c_str());
        CMsgWin* pWin = new CMsgWin;
        if (!pWin->CreateFromFile(lpDevice, (folder + args[0]).c_str(), msg)) {
            Report(3, "WARNING : 会話ウィンドウを作れません [%s]\n", text.c_str());
            delete pWin;
            return;
        }
        // A later CHAT line for the same screen deletes and replaces the earlier window.
        if (CMsgWin** ppOld = m_ChatList.Find(nScreen))
            delete *ppOld;
        if (!m_ChatList.Set(nScreen, pWin))
            delete pWin;
    } else if (name == "PLAY") {
        if (!args.empty() && m_pSound)
            m_pSound->QueueStageSound((folder + args[0]).c_str());
    } else if (name == "BOSS") {
        if (args.empty())
            return;
        // GetEnemy makes and caches the kind on first use, so a boss name also becomes an entry in
        // m_Enemies.
        CObject* pKind = GetEnemy(args[0]);
        const ENEMYMAKERS& makers = GetEnemyMakers();
        CObjectLabel* pLabel = pKind && makers.NewLabel ? makers.NewLabel(pKind) : nullptr;
        if (!pLabel) {
            // A boss label without a kind would be dereferenced as soon as it makes its parts.
            Report(3, "ERROR 1 : オブジェが定義されていません [%s]\n", args[0].c_str());
            return;
        }
        PlaceLabel(pLabel, STAGE_ENEMY_LAYER, nScreen, 0, 0);
        if (makers.CreateParts)
            makers.CreateParts(pLabel, lpDevice);
        pLabel->Setup(lpDevice, m_szStageDir);
        // A second BOSS line with the same name releases and deletes the earlier label before
        // storing the new one.
        auto it = m_Bosses.find(args[0]);
        if (it != m_Bosses.end() && it->second) {
            it->second->Release();
            delete it->second;
        }
        m_Bosses[args[0]] = pLabel;
    }
}

// Runs the screen's lines in order. LOOP writes only the local copy, so every line of this screen
// still runs and finds its data by the screen it was registered under; the new screen is written
// back at the end.
void CStageData::RunEvents(IStageEventTarget* pStage, int* pnScreen)
{
    if (!pStage || !pnScreen)
        return;
    auto it = m_Events.find(*pnScreen);
    if (it == m_Events.end())
        return;
    int bFirstDanger = 1;
    int nScreen = *pnScreen;
    for (const rvm::string& text : it->second)
        RunEvent(pStage, *pnScreen, &nScreen, text, &bFirstDanger);
    *pnScreen = nScreen;
}

void CStageData::PlayBgm(const rvm::vector<rvm::string>& args)
{
    if (!m_pBgm || args.empty())
        return;
    // "Off" fades the music out; a wave that fails to open fades out as well.
    if (args[0] == "Off") {
        m_pBgm->FadeOut();
        return;
    }
    int nCue = args.size() >= 2 ? atoi(args[1].c_str()) : 0;
    // The stage's pack: its folder with the closing backslash turned into ".dat".
    rvm::string pack = m_szStageDirCopy;
    if (!pack.empty() && pack.back() == '\\')
        pack.pop_back();
    pack += ".dat";
    rvm::string wave = rvm::string(m_szStageDirCopy) + args[0];
    if (m_pBgm->Open(pack.c_str(), wave.c_str(), nCue))
        m_pBgm->Play(1);
    else
        m_pBgm->FadeOut();
}

// Returns 1 for a known name, and 0 for an unknown name or when a needed argument or boss label is
// missing.
int CStageData::RunEvent(IStageEventTarget* pStage, int nEventScreen, int* pnScreen, const rvm::string& text,
                         int* pbFirstDanger)
{
    rvm::string name;
    rvm::vector<rvm::string> args;
    ParseKeyValueLine(text.c_str(), name, args);
    if (name == "XSPEED") {
        if (args.empty())
            return 0;
        m_fXSpeed = (float)atof(args[0].c_str());
        g_nXSpeedState = 1;
    } else if (name == "BG0") {
        pStage->SetBg0Record(FindBG0(nEventScreen));
    } else if (name == "LOOP") {
        if (args.empty())
            return 0;
        int n = atoi(args[0].c_str());
        // With one argument the jump always happens; "Boss" or "NoBoss" makes it depend on the
        // boss battle, and any other second word changes nothing.
        if (args.size() == 1)
            *pnScreen = n;
        else if (args[1] == "Boss" && pStage->IsBossBattle())
            *pnScreen = n;
        else if (args[1] == "NoBoss" && !pStage->IsBossBattle())
            *pnScreen = n;
    } else if (name == "PLAY") {
        if (!args.empty() && m_pSound)
            m_pSound->Play((rvm::string(m_szStageDir) + args[0]).c_str());
    } else if (name == "BGM") {
        PlayBgm(args);
    } else if (name == "DANGER") {
        // A boss warning does not clear the first-danger flag; only StartDanger does.
        if (!args.empty() && args[0] == "Boss") {
            pStage->StartBossWarning();
        } else if (args.size() >= 2) {
            // Example: "DANGER 3,100" calls StartDanger(3, 380, 1, flag); only the first such line
            // in one run passes a flag of 1.
            int n = args.size() >= 3 ? atoi(args[2].c_str()) : 1;
            pStage->StartDanger(atoi(args[0].c_str()), 480 - atoi(args[1].c_str()), n, *pbFirstDanger);
            *pbFirstDanger = 0;
        }
    } else if (name == "CHAT") {
        // A screen whose window failed to build is skipped silently.
        if (CMsgWin** ppWin = m_ChatList.Find(nEventScreen))
            pStage->AddChat(*ppWin);
    } else if (name == "BOSS") {
        if (args.empty())
            return 0;
        auto it = m_Bosses.find(args[0]);
        if (it == m_Bosses.end() || !it->second)
            return 0;
        it->second->Spawn();
        pStage->StartBoss(it->second, GetBossNumber(args[0].c_str()));
    } else if (name == "CONSTRUCTIVE") {
        // No argument, or any word but "On", turns the mode off.
        pStage->SetConstructive(!args.empty() && args[0] == "On");
    } else if (name == "AERIALMODE") {
        pStage->StartAerialMode();
    } else {
        return 0;
    }
    return 1;
}
