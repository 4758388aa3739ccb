/*
 * Watches the attract loop of the game as a headless host drives it, and records each pass so that
 * one pass can be checked against the others. Note records every change of state with its tick,
 * and closes an ATTRACTLOOP whenever the logo bar starts again. Render presses the keys that take
 * the game past the caution and the opening prompts, and hashes the frame shown a set number of
 * ticks into the opening and the title. Update chains every demo-driven stage update into one
 * fingerprint per pass. FindLoopFaults compares the passes, FindRunErrors gathers error lines from
 * the host and the log files, and the Read functions report process figures from /proc and the
 * allocator.
 */
#include "headless/AttractGame.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>

#include "bullet/EBulletPart.h"
#include "bullet/ExpBombScroll.h"
#include "engine/sound/BgmWave.h"
#include "engine/input/KeyRecorder.h"
#include "engine/base/Log.h"
#include "rvm/Heap.h"
#include "player/Item.h"
#include "scene/ScriptMsgWin.h"

namespace {

// FNV-1a, one value after another.
class CFingerprint {
public:
    // A start of 0 begins a fresh hash. Any other start continues one taken from an earlier Get,
    // which is how SampleDemo chains every update of a pass into one value.
    explicit CFingerprint(uint64_t nStart) : m_nHash(nStart ? nStart : kBasis) {}
    void Mix(const void* pData, size_t nSize)
    {
        const auto* p = static_cast<const uint8_t*>(pData);
        for (size_t i = 0; i < nSize; i++)
            m_nHash = (m_nHash ^ p[i]) * 1099511628211ULL;
    }
    template <class T>
    void Mix(const T& value)
    {
        // Hashes the object's bytes as they lie in memory, so a float's bit pattern counts: -0.0f
        // and 0.0f mix differently, and so do a size_t and an int that hold the same number.
        Mix(&value, sizeof(value));
    }
    uint64_t Get() const { return m_nHash; }

private:
    static constexpr uint64_t kBasis = 1469598103934665603ULL;
    uint64_t m_nHash;
};

// The number of a line of /proc/self/status ("VmRSS:" in KiB, "Threads:").
long ReadStatusValue(const char* pszKey)
{
    // A missing file or an absent key gives 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key(pszKey);
    while (std::getline(in, line)) {
        // The key must start the line. std::stol skips the blanks after it and stops at the unit,
        // so "VmRSS:    5120 kB" gives 5120.
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    }
    return 0;
}

// What the sparks of a frame may change. The stars of a hit are strewn by a generator seeded from
// the wall clock, so a demo in which she is hit never looks quite the same twice.
const int kSparkPixels = 640 * 480 / 6;

// The explosions, items and enemy shots in play.
void MixPools(CFingerprint& print)
{
    // Only the counts of busy slots enter the print, not which slots they are.
    int nBusy = 0;
    for (int i = 0; i < EXPBOMB_POOL_SIZE; i++)
        nBusy += IsExpBombScrollBusy(i) != 0;
    int nItems = 0;
    for (int i = 0; i < ITEM_POOL_SIZE; i++) {
        const CItemGun* pItem = CItemGun::GetPoolItem(i);
        // Empty slots and finished items are not counted.
        nItems += pItem && !pItem->IsFinished();
    }
    int nShots = 0;
    IEBulletRender::REGISTRY& shots = IEBulletRender::GetRegistry();
    // The registry is only walked to count its shots.
    for (auto it = shots.begin(); it != shots.end(); ++it)
        nShots++;
    print.Mix(nBusy);
    print.Mix(nItems);
    print.Mix(nShots);
}

// Space-separated, with no trailing blank: {3, 4, 7} gives "3 4 7", and an empty vector gives "".
std::string Describe(const std::vector<int>& states)
{
    std::ostringstream out;
    for (size_t i = 0; i < states.size(); i++)
        out << (i ? " " : "") << states[i];
    return out.str();
}

} // namespace

// Only a reference to the host is kept, so the host must outlive this object.
CAttractGame::CAttractGame(CHostHeadless& host) : m_Host(host)
{
}

void CAttractGame::Update()
{
    // The base update runs first, so SampleDemo sees the state this tick produced.
    CHeadlessGame::Update();
    SampleDemo();
}

void CAttractGame::Render(IDirectDrawSurface7* lpDest, IDirect3DDevice7* lpDevice)
{
    // Note runs both before and after the base render, so a state entered during the render pass
    // is stamped with this pass's tick.
    Note();
    CHeadlessGame::Render(lpDest, lpDevice);
    Note();
    PlayViewer();
    if (m_nState == STATE_OPENING)
        LookAtHash(m_nOpeningLook, "opening", &m_Current.nOpeningHash);
    if (m_nState == STATE_TITLE) {
        LookAtHash(m_nTitleLook, "title", &m_Current.nTitleHash);
        // Music is sampled on the same tick as the title's frame.
        if (m_Host.GetFrameTicks() - m_nStateTick == m_nTitleLook)
            m_Current.bTitleMusic = g_BgmWave.IsPlaying() != 0;
    }
    if (m_nState == STATE_STAGE && IsDemo())
        LookAtDemo();
}

void CAttractGame::Note()
{
    // Nothing is recorded while the state stays the same, so each entry in states is a change.
    const int nState = GetState();
    if (nState == m_nState)
        return;
    const uint32_t nTick = m_Host.GetFrameTicks();
    // A pass closes only when the logo bar comes back and something was already recorded. The very
    // first state therefore opens pass 1 whatever it is, and the logo bar then becomes the first
    // entry of the next pass.
    if (nState == STATE_LOGO_BAR && !m_Current.states.empty()) {
        m_Current.nEndTick = nTick;
        m_Loops.push_back(m_Current);
        OnLoopEnd(m_Loops.back());
        m_Current = ATTRACTLOOP();
    }
    // The start tick is set only by a pass's first entry.
    if (m_Current.states.empty())
        m_Current.nStartTick = nTick;
    m_Current.states.push_back(nState);
    m_Current.entryTicks.push_back(nTick);
    m_nState = nState;
    m_nStateTick = nTick;
}

// Enter at the caution's wait; Ctrl, for one pass, where the opening waits with its prompt.
void CAttractGame::PlayViewer()
{
    // Enter is held for as long as the caution waits; Hold sends a single press when the wait
    // begins.
    const bool bCaution = GetState() == STATE_LOGO && GetLogo().GetState() == CLogo::STATE_CAUTION_WAIT;
    Hold(VK_RETURN, bCaution, &m_bEnterHeld);
    COpening& opening = GetOpening();
    const CScriptMsgWin& win = opening.GetMsgWin();
    // With m_bHurryOpening set, every opening pass counts as a prompt, whatever the message window
    // shows.
    const bool bWaits = m_bHurryOpening || (win.GetState() == CScriptMsgWin::STATE_PROMPT && !win.IsHidden());
    const bool bPrompt = GetState() == STATE_OPENING && bWaits && !opening.IsAllDone();
    // Let go after one pass, so that the next prompt is a new press.
    Hold(VK_CONTROL, bPrompt && !m_bCtrlHeld, &m_bCtrlHeld);
}

// Sends input only on a change: a press on up to down, a release on down to up. With Ctrl, bPrompt
// true on three passes in a row gives press, release, press.
void CAttractGame::Hold(int nKey, bool bDown, bool* pbHeld)
{
    if (bDown && !*pbHeld)
        m_Host.PressKey(nKey);
    else if (!bDown && *pbHeld)
        m_Host.ReleaseKey(nKey);
    *pbHeld = bDown;
}

// The host holds the frame presented last: the one drawn in the pass before this.
const std::vector<uint16_t>* CAttractGame::Look(uint32_t nSince, uint32_t nAt, const char* pszName)
{
    // Only the exact tick gives a frame; every other pass returns null. The unsigned difference
    // still works when the tick counter wraps.
    if (m_Host.GetFrameTicks() - nSince != nAt)
        return nullptr;
    if (!m_strLookFolder.empty()) {
        char szName[64];
        // The pass number is the count of closed passes plus one, so the third pass's opening
        // becomes loop03-opening.png.
        snprintf(szName, sizeof(szName), "/loop%02d-%s.png", static_cast<int>(m_Loops.size()) + 1, pszName);
        m_Host.WriteLastFrame((m_strLookFolder + szName).c_str());
    }
    return &m_Host.GetLastFrame();
}

void CAttractGame::LookAtHash(uint32_t nAt, const char* pszName, uint64_t* pnHash)
{
    if (const std::vector<uint16_t>* pFrame = Look(m_nStateTick, nAt, pszName)) {
        // Seed 0, so each frame's hash stands alone and can be compared across passes.
        CFingerprint print(0);
        print.Mix(pFrame->data(), pFrame->size() * sizeof(uint16_t));
        *pnHash = print.Get();
    }
}

void CAttractGame::LookAtDemo()
{
    const std::vector<uint16_t>* pFrame = Look(m_nStateTick, m_nDemoLook, "demo");
    if (!pFrame)
        return;
    // The first pass to reach a stage's demo look stores its frame as the reference. Later passes
    // on that stage only count the pixels that differ from it.
    auto it = m_FirstDemoShots.find(GetStageNumber());
    if (it == m_FirstDemoShots.end()) {
        m_FirstDemoShots[GetStageNumber()] = *pFrame;
        return;
    }
    // When the sizes differ, the count starts at the whole new size and the overlap's differences
    // are added to it.
    int nDiffs = it->second.size() == pFrame->size() ? 0 : static_cast<int>(pFrame->size());
    for (size_t i = 0; i < pFrame->size() && i < it->second.size(); i++)
        nDiffs += (*pFrame)[i] != it->second[i];
    // Only set when a comparison was made; the first demo of each stage keeps whatever the
    // ATTRACTLOOP started with.
    m_Current.nDemoShotDiffs = nDiffs;
}

// Every stage update that the demo replay drives, while the stage runs and while it fades out.
void CAttractGame::SampleDemo()
{
    const bool bStage = GetState() == STATE_STAGE || GetState() == STATE_STAGE_FADE;
    CKeyRecorder* pRecorder = CKeyRecorder::GetInstance();
    // Samples only while the key recorder replays, which keeps out the ticks before and after
    // playback.
    if (!IsDemo() || !bStage || pRecorder->GetMode() != KEYREC_MODE_PLAY)
        return;
    D3DVECTOR v = {};
    GetPlayer().GetPosition(&v);
    CFingerprint print(m_Current.nDemoHash);
    // The recorder's frame ties the hash to the replay position, so a skipped or repeated update
    // changes it.
    print.Mix(pRecorder->GetFrame());
    print.Mix(v.x);
    print.Mix(v.y);
    print.Mix(GetPlayer().GetLife());
    print.Mix(GetStage().GetScore());
    // Every object of every layer and of the pools: one left over from an earlier demo shows here.
    for (int nLayer = 0; nLayer < BG_NUM; nLayer++)
        print.Mix(GetStage().GetLayerList(nLayer).size());
    MixPools(print);
    m_Current.nDemoHash = print.Get();
    // The stage last sampled is the one named by the pass.
    m_Current.nDemo = GetStageNumber();
    m_Current.nDemoFrames++;
}

// Pass 2's state list is the reference. Pass 1 needs the same length and the same entries from its
// second one on, because its first entry is whatever state the run began in.
std::vector<std::string> FindLoopFaults(const std::vector<ATTRACTLOOP>& loops)
{
    std::vector<std::string> faults;
    // Fewer than two passes give this one fault and no other checks.
    if (loops.size() < 2) {
        faults.push_back("fewer than two passes of the loop");
        return faults;
    }
    const std::vector<int>& expected = loops[1].states;
    for (size_t i = 0; i < loops.size(); i++) {
        const ATTRACTLOOP& loop = loops[i];
        const std::string strPass = "pass " + std::to_string(i + 1);
        const bool bSame = i == 0 ? loop.states.size() == expected.size() &&
                                        std::equal(loop.states.begin() + 1, loop.states.end(), expected.begin() + 1)
                                  : loop.states == expected;
        if (!bSame)
            faults.push_back(strPass + " went through " + Describe(loop.states) + ", not " + Describe(expected));
        if (!loop.bTitleMusic)
            faults.push_back(strPass + "'s title had no music");
        if (!loop.nDemo || !loop.nDemoFrames)
            faults.push_back(strPass + " played no demo");
        // Opening and title hashes are compared only with pass 1's.
        if (i > 0 && loop.nOpeningHash != loops[0].nOpeningHash)
            faults.push_back(strPass + "'s opening differs from the first pass's");
        if (i > 0 && loop.nTitleHash != loops[0].nTitleHash)
            faults.push_back(strPass + "'s title differs from the first pass's");
        // A demo is compared only with the earliest earlier pass that played the same stage, then
        // the search stops. With demos 1, 2, 1, pass 3 is checked against pass 1.
        for (size_t j = 0; j < i; j++) {
            const ATTRACTLOOP& first = loops[j];
            if (first.nDemo != loop.nDemo)
                continue;
            if (first.nDemoFrames != loop.nDemoFrames || first.nDemoHash != loop.nDemoHash)
                faults.push_back(strPass + "'s demo " + std::to_string(loop.nDemo) + " played otherwise than in pass " +
                                 std::to_string(j + 1));
            // The limit is 640*480/6 = 51200 pixels, to allow for the sparks of a hit.
            if (loop.nDemoShotDiffs < 0 || loop.nDemoShotDiffs > kSparkPixels)
                faults.push_back(strPass + "'s demo " + std::to_string(loop.nDemo) + " looks otherwise than in pass " +
                                 std::to_string(j + 1) + " (" + std::to_string(loop.nDemoShotDiffs) + " pixels)");
            break;
        }
    }
    return faults;
}

// The game's own words for a failure, in its debug output and logs.
bool IsErrorLine(const std::string& line)
{
    // Matches substrings, so "rror" catches both "Error" and "error".
    for (const char* pszWord : {"ERROR", "rror", "失敗", "refused", "damaged", "did not", "could not", "Assertion",
                                "missing", "できません"}) {
        if (line.find(pszWord) != std::string::npos)
            return true;
    }
    return false;
}

std::vector<std::string> ReadLines(const char* pszPath)
{
    std::vector<std::string> lines;
    // Binary mode keeps a trailing '\r' on CRLF lines; a missing file gives no lines.
    std::ifstream in(pszPath, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The debug output and the open log are filtered through IsErrorLine. Every line of the assert
// log, every message box and every error-output line counts as an error.
std::vector<std::string> FindRunErrors(const CHostHeadless& host)
{
    std::vector<std::string> errors;
    for (const std::string& line : host.GetDebugLines()) {
        if (IsErrorLine(line))
            errors.push_back("debug output: " + line);
    }
    for (const std::string& line : ReadLines(OPEN_LOG_FILE)) {
        if (IsErrorLine(line))
            errors.push_back(std::string(OPEN_LOG_FILE) + ": " + line);
    }
    for (const std::string& line : ReadLines(ASSERT_LOG_FILE))
        errors.push_back(std::string(ASSERT_LOG_FILE) + ": " + line);
    for (const auto& box : host.GetMessageBoxes())
        errors.push_back("message box: " + box.first);
    for (const std::string& line : host.GetErrorLines())
        errors.push_back("error output: " + line);
    return errors;
}

long ReadOpenFiles()
{
    std::error_code ec;
    long n = 0;
    // An error while listing ends the count, keeping what was counted so far: 0 when the folder
    // cannot be opened.
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec))
        n++;
    return n;
}

long ReadThreads()
{
    return ReadStatusValue("Threads:");
}

size_t ReadHeapInUse()
{
    // The system allocator sees each game heap's arena as one block that never changes: what the
    // game holds inside them is added.
    const struct mallinfo2 info = mallinfo2();
    size_t nArenas = 0;
    for (CHeap* pHeap : {GetGeneralHeap(), GetEnemyHeap(), GetSoundHeap()})
        nArenas += HeapBytesInUse(pHeap);
    // uordblks is the bytes in use from malloc's arenas and hblkhd the bytes in mmapped blocks.
    // The game heaps' own use is added on top.
    return info.uordblks + info.hblkhd + nArenas;
}

long ReadResidentKiB()
{
    return ReadStatusValue("VmRSS:");
}

long ReadPeakResidentKiB()
{
    // VmHWM is the peak resident size, in KiB.
    return ReadStatusValue("VmHWM:");
}
