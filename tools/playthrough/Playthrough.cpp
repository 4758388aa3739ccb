/*
 * Drives the headless game as a player at the keyboard would, one update pass at a time. Update
 * runs the game, then picks keys by the game's state, and they take effect on the next pass. Every
 * key change goes through Hold, which keeps m_Held in step with what the host was told. The phase
 * moves from play to watch or done at the replay list, and done ends in CloseSoon.
 */
#include "Playthrough.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/input/KeyRecorder.h"
#include "player/GameOver.h"
#include "scene/Script.h"

namespace {

// Typed on the title, it unlocks the high jump.
const int kHighJump[] = {VK_LEFT, VK_RIGHT, VK_LEFT, VK_RIGHT, VK_UP, VK_UP, VK_UP, VK_UP};

} // namespace

void CPlaythrough::Update()
{
    CHeadlessGame::Update();
    if (m_OnUpdate) {
        // A copy, so the callback may reassign m_OnUpdate while it runs without destroying the
        // function being called.
        const std::function<void(CPlaythrough&)> onUpdate = m_OnUpdate;
        onUpdate(*this);
    }
    switch (GetState()) {
    case STATE_LOGO:
    case STATE_OPENING:
        PlayFront();
        break;
    case STATE_TITLE:
        PlayTitle();
        break;
    case STATE_START_MENU:
        // Z is tapped while the menu's result is at or below RESULT_SUBWEAPON; past that it is
        // released.
        Tap('Z', GetStartMenu().GetResult() <= CStart::RESULT_SUBWEAPON);
        break;
    case STATE_STAGE:
        PlayStage();
        break;
    case STATE_ENDING:
        WatchCutScene(GetEnding());
        break;
    case STATE_REPLAY_SELECT:
        PlayReplaySelect();
        break;
    default:
        ReleaseAll();
        break;
    }
}

void CPlaythrough::Render(IDirectDrawSurface7* lpDest, IDirect3DDevice7* lpDevice)
{
    // Noted on both sides of the render, so a state change made during rendering is logged with
    // its own tick.
    NoteState();
    CHeadlessGame::Render(lpDest, lpDevice);
    NoteState();
}

void CPlaythrough::NoteState()
{
    if (m_States.empty() || m_States.back() != GetState()) {
        m_States.push_back(GetState());
        m_StateTicks.push_back(m_Host.GetFrameTicks());
    }
}

// Enter at the caution screen; Z held through the opening skips it unless she watches it.
void CPlaythrough::PlayFront()
{
    Tap(VK_RETURN, GetState() == STATE_LOGO && GetLogo().GetState() == CLogo::STATE_CAUTION_WAIT);
    if (m_bWatchOpening && GetState() == STATE_OPENING)
        WatchCutScene(GetOpening());
    else
        Hold('Z', GetState() == STATE_OPENING);
}

void CPlaythrough::PlayTitle()
{
    CTitle& title = GetTitle();
    // Back at the title: the player closes the window.
    if (m_nPhase == PHASE_DONE)
        CloseSoon();
    // Short-circuit order matters: m_nTitlePasses counts only passes spent on the menu in
    // PHASE_PLAY or PHASE_WATCH. With m_nTitleLook 3, three passes go by with no key down before
    // the first press.
    if (m_nPhase == PHASE_DONE || title.GetResult() != CTitle::RESULT_MENU || m_nTitlePasses++ < m_nTitleLook) {
        ReleaseAll();
        return;
    }
    const bool bTyping = m_nPhase == PHASE_PLAY && m_bHighJump && m_nTyped < (int)std::size(kHighJump);
    if (bTyping) {
        // Each key of the sequence pressed for a pass and let go for a pass.
        const int nKey = kHighJump[m_nTyped];
        // Held on one pass, released and counted on the next: the eight keys take sixteen passes.
        if (std::find(m_Held.begin(), m_Held.end(), nKey) != m_Held.end()) {
            Hold(nKey, false);
            m_nTyped++;
        } else {
            ReleaseAll();
            Hold(nKey, true);
        }
        return;
    }
    // In PHASE_WATCH the cursor goes to REPLAY instead of START.
    const int nItem = m_nPhase == PHASE_PLAY ? CTitle::ITEM_START : CTitle::ITEM_REPLAY;
    Tap(VK_DOWN, title.GetCursor() != nItem);
    Tap('Z', title.GetCursor() == nItem);
}

void CPlaythrough::PlayStage()
{
    CKeyRecorder* pRec = CKeyRecorder::GetInstance();
    // Checked only while no failure is recorded, so a game over is handled once.
    if (m_nPhase == PHASE_PLAY && m_strFailure.empty() && CStageRider::OutOf(*this) != RIDEOUT_NONE) {
        if (m_bGoOnAfterGameOver)
            ChooseTitle();
        else
            GiveUp(CStageRider::OutOf(*this));
        return;
    }
    // Outside recording, such as while a replay plays back, the recorded keys drive the game and
    // the player lets go of everything.
    if (m_nPhase != PHASE_PLAY || pRec->GetMode() != KEYREC_MODE_RECORD) {
        ReleaseAll();
        return;
    }
    if (m_nRiddenStage != GetStageNumber()) {
        m_nRiddenStage = GetStageNumber();
        // A fresh rider for each stage, so no jump timing or held-back count leaks across stages.
        m_Rider.Reset();
    }
    m_Rider.Steer(*this, pRec->GetFrame()).ForEach([this](int nKey, bool bDown) { Hold(nKey, bDown); });
}

// Put out: nothing more of the run is worth playing, so the window closes.
void CPlaythrough::GiveUp(RIDEOUT eOut)
{
    char sz[96];
    snprintf(sz, sizeof(sz), "game over in stage %d at tick %d (%s)", GetStageNumber(),
             CKeyRecorder::GetInstance()->GetFrame(), CStageRider::OutName(eOut));
    m_strFailure = sz;
    m_nPhase = PHASE_DONE;
    ReleaseAll();
    CloseSoon();
}

void CPlaythrough::ChooseTitle()
{
    IGameOver* pOver = GetStage().GetScreens().pGameOver;
    // Until the menu is up and undecided, the pass count is reset, so the down, down-release, Z
    // sequence starts again from its first step.
    if (!pOver || pOver->GetState() != CGameOver::STATE_MENU || pOver->GetChoice() != GAMEOVER_CHOICE_NONE) {
        m_nMenuPasses = 0;
        ReleaseAll();
        return;
    }
    // Down pressed and let go once (the menu starts on CONTINUE), then Z until the choice is made.
    const int nKey = m_nMenuPasses < 2 ? VK_DOWN : 'Z';
    Hold(nKey, m_nMenuPasses % 2 == 0);
    m_nMenuPasses++;
}

void CPlaythrough::CloseSoon()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    HOSTSCRIPTCMD close = {};
    // Scheduled two host ticks ahead, and only once because of m_bClosing.
    close.nTick = m_Host.GetTick() + 2;
    close.op = HSOP_CLOSE;
    m_Host.Schedule(close);
}

void CPlaythrough::WatchCutScene(COpening& cutScene)
{
    CScript& script = cutScene.GetScript();
    Tap(VK_CONTROL, !script.HasPending() && cutScene.IsIdle() && script.IsWaitKey());
}

void CPlaythrough::PlayReplaySelect()
{
    CReplaySel& sel = GetReplaySel();
    if (sel.GetResult() != CReplaySel::RESULT_NONE) {
        if (sel.GetResult() == CReplaySel::RESULT_SAVED && m_nPhase == PHASE_PLAY)
            m_nPhase = m_bWatchReplay ? PHASE_WATCH : PHASE_DONE;
        else if (sel.GetResult() == CReplaySel::RESULT_PLAY)
            m_nPhase = PHASE_DONE;
        ReleaseAll();
        return;
    }
    // Slots are 1 to 5; the cursor counts from 0.
    const int nSlot = m_nSaveSlot - 1;
    Tap(VK_DOWN, sel.GetCursor() != nSlot);
    Tap('Z', sel.GetCursor() == nSlot);
}

void CPlaythrough::Hold(int nKey, bool bDown)
{
    const auto it = std::find(m_Held.begin(), m_Held.end(), nKey);
    const bool bHeld = it != m_Held.end();
    if (bDown && !bHeld) {
        m_Host.PressKey(nKey);
        m_Held.push_back(nKey);
    } else if (!bDown && bHeld) {
        m_Host.ReleaseKey(nKey);
        m_Held.erase(it);
    }
}

void CPlaythrough::Tap(int nKey, bool bWhile)
{
    const bool bHeld = std::find(m_Held.begin(), m_Held.end(), nKey) != m_Held.end();
    // A held key is released and an unheld one pressed while bWhile is true, so the key alternates
    // each pass; when false it is released.
    Hold(nKey, bWhile && !bHeld);
}

void CPlaythrough::ReleaseAll()
{
    // Iterates a copy, since Hold erases from m_Held.
    for (int nKey : std::vector<int>(m_Held))
        Hold(nKey, false);
}
