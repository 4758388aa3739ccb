/*
 * Two small enemy kinds, C and H, share CEnemySwoop: each label has one CEnemyPartC. Enter places
 * it just off the side it comes from, on the label's row, and Leave removes it and stops the
 * label. Spawn sets the horizontal and vertical motion records, and Update moves the part by them
 * each frame, fires one normal shot when allowed, and calls Leave when the part is destroyed or
 * has gone off-screen. C flies in, slows, turns back and fires on its way out. H brakes to a stop,
 * waits, fires, backs off and then crosses the screen.
 */
#include "enemy/EnemyC.h"

#include "engine/motion/AppTimer.h"
#include "enemy/EnemyLabel.h"

namespace {

// Speed is negative to start, and Update applies it with a sign flip for rightward units, so a
// rightward C first moves right at 12 a frame.
const float kSwoopSpeed = -12.0f;
const float kSwoopTurnRight = 0.22429906f;
const float kSwoopTurnLeft = 0.225f;
// The vertical speed is this times the turn rate: 0.225 × 13.33 gives about 3 pixels a frame.
const float kSwoopClimb = 13.333333f;
// Each of C's two frames is shown for just over 30 ms.
const DWORD kFrameMs = 30;
const float kBrakeSpeed = 12.0f;
const float kBrakeLeft = -0.225f;
const float kBrakeRight = -0.22431f;
const DWORD kAimWaitMs = 500;

} // namespace

// ---- What C and H share ---------------------------------------------------------------------------

CEnemySwoop::CEnemySwoop(int nVariant) : CEnemy(nVariant)
{
    m_nFamily = ENEMY_FAMILY_C;
}

int CEnemySwoop::CreateParts(int, CEnemyLabel* pLabel)
{
    return pLabel->MakeParts<CEnemyPartC>(ENEMY_FAMILY_C, 1);
}

CEnemyPartC* CEnemySwoop::GetUnit(CEnemyLabel* pLabel)
{
    return pLabel->GetParts<CEnemyPartC>(ENEMY_FAMILY_C);
}

int CEnemySwoop::SetupWeapons(IDirect3DDevice7* lpDevice, CEnemyLabel* pLabel, const char*)
{
    CEnemyPartC* pPart = GetUnit(pLabel);
    if (!pPart)
        return 0;
    pPart->LoadEffects(lpDevice);
    pPart->m_Normal.SetGraphic(lpDevice, 0);
    return 1;
}

void CEnemySwoop::Enter(CEnemyLabel* pLabel, CEnemyPartC& part)
{
    int nRow = 0;
    // Only the row is read, and each row is 64 pixels tall.
    pLabel->GetCell(nullptr, &nRow);
    const int w = m_nWidths[0];
    if (IsRightward()) {
        // The part starts half its width outside the screen, at -w/2 from the left or 640 + w/2
        // from the right.
        part.m_vPos.x = -(float)(w / 2);
        part.SetFacing(0);
    } else {
        part.m_vPos.x = (float)(w / 2 + 640);
        part.SetFacing(1);
    }
    part.m_vPos.y = (float)(nRow * 64);
    part.m_vPos.z = 0.0f;
    part.m_bFired = 0;
    part.m_Normal.Stop();
    // Every unit starts from parameter block 0 and picture 0's size.
    part.Begin(0, m_Params[0], w, m_nHeights[0], 0);
    pLabel->m_bFinished = 0;
}

void CEnemySwoop::Leave(CEnemyLabel* pLabel, CEnemyPartC& part)
{
    // The part is removed before the label is stopped, so Stop finds the part already gone.
    part.Remove();
    Stop(pLabel);
}

int CEnemySwoop::Draw(IDirectDrawSurface7* lpTarget, CEnemyLabel* pLabel, float)
{
    CEnemyPartC* pPart = GetUnit(pLabel);
    // Returns 0 when nothing was drawn, unlike the boss kinds.
    if (pLabel->m_bFinished || !pPart || !lpTarget)
        return 0;
    DrawPart(lpTarget, pPart);
    return 1;
}

// ---- Kind C ---------------------------------------------------------------------------------------

int CEnemyC::Load(IDirect3DDevice7* lpDevice, const char* pszFolder)
{
    Release();
    char szPath[MAX_PATH];
    snprintf(szPath, sizeof(szPath), "%s%s", pszFolder, "EnemyC1.bmp");
    CDSurface sheet;
    if (!sheet.LoadFromFile(lpDevice, szPath, nullptr, 0))
        return 0;
    int w = 0, h = 0;
    sheet.GetSize(&w, &h);
    // The sheet is split in two side by side. Each half is one animation frame.
    const RECT rcFrames[FRAMES] = {{0, 0, w / 2, h}, {w / 2, 0, w, h}};
    for (int i = 0; i < FRAMES; i++) {
        // A frame that fails to be created is skipped, and its size entry stays as it was.
        if (!m_Pictures[i].Create(lpDevice, sheet.GetSurface(), &rcFrames[i], 0))
            continue;
        m_Pictures[i].SetColorKeyGreen();
        m_Pictures[i].GetSize(&m_nWidths[i], &m_nHeights[i]);
    }
    ReadParamBlock("ENEMY_C1-4", &m_Params[0]);
    // Both parameter blocks hold the same values.
    m_Params[1] = m_Params[0];
    return 1;
}

void CEnemyC::Spawn(CEnemyLabel* pLabel)
{
    CEnemyPartC* pPart = GetUnit(pLabel);
    if (!pPart)
        return;
    // The rate has the same sign both ways; the sign flips in Update make it a turn-back either
    // way.
    const float a = IsRightward() ? kSwoopTurnLeft : kSwoopTurnRight;
    pPart->m_X.Set(kSwoopSpeed, a, 0.0f, 0.0f, 0);
    pPart->m_Y.SetConstant(a * kSwoopClimb);
    pPart->m_dwFrameMs = kFrameMs;
    pPart->m_nFrames = FRAMES;
    pPart->m_nFrame = 0;
    pPart->m_dwFrameStart = Now();
    Enter(pLabel, *pPart);
}

void CEnemyC::Update(CEnemyLabel* pLabel)
{
    CEnemyPartC* pPart = GetUnit(pLabel);
    if (pLabel->m_bFinished || !pPart)
        return;
    CEnemyPartC& part = *pPart;
    part.UpdateFlash();
    part.SetViewOffset(pLabel->GetOffsetY());
    // The frame advances once more than m_dwFrameMs (30 ms) has passed, wrapping 0, 1, 0.
    if (Now() - part.m_dwFrameStart > part.m_dwFrameMs) {
        part.m_nFrame = (part.m_nFrame + 1) % part.m_nFrames;
        part.m_nBlock = part.m_nFrame;
        part.m_dwFrameStart = Now();
    }
    const BOOL bRight = IsRightward();
    D3DVECTOR& p = part.m_vPos;
    // Rightward units add -fValue: a speed of -12 moves right 12, and once the rate drives it
    // above 0 the unit heads back left.
    p.x += bRight ? -part.m_X.fValue : part.m_X.fValue;
    p.y += IsUpward() ? -part.m_Y.fValue : part.m_Y.fValue;
    part.m_X.Step();
    part.m_Y.Step();
    // A destroyed unit ends the label at once, turned back or not.
    if (part.m_nLife < 1) {
        Leave(pLabel, part);
        return;
    }
    // Nothing else happens until the speed turns positive, i.e. until the unit is heading back.
    if (part.m_X.fValue <= 0.0f)
        return;
    // One shot only, once the returning unit crosses the fire line on its side.
    if (!part.m_bFired && ((!bRight && p.x > ENEMY_FIRE_LINE_LEFT) || (bRight && p.x < ENEMY_FIRE_LINE_RIGHT))) {
        part.m_bFired = 1;
        FireNormalAt(part.m_Normal, pLabel, p.x, p.y);
    }
    const float w = (float)part.m_nWidth;
    // It leaves past the side it came from, either 640 + w or -2w.
    if ((!bRight && p.x > 640.0f + w) || (bRight && p.x < -2.0f * w))
        Leave(pLabel, part);
}

// ---- Kind H ---------------------------------------------------------------------------------------

int CEnemyH::Load(IDirect3DDevice7* lpDevice, const char* pszFolder)
{
    Release();
    // H uses the shared slot loader, with one picture and one block.
    const ENEMYSLOT slot = {"EnemyH1.bmp", "ENEMY_H1-4"};
    return LoadSlot(lpDevice, pszFolder, 0, slot);
}

void CEnemyH::Spawn(CEnemyLabel* pLabel)
{
    CEnemyPartC* pPart = GetUnit(pLabel);
    if (!pPart)
        return;
    // It starts at 12 a frame and the rate brings it toward rest; the last argument is the clamp
    // flag.
    pPart->m_X.Set(kBrakeSpeed, IsRightward() ? kBrakeLeft : kBrakeRight, 0.0f, kBrakeSpeed, 1);
    pPart->m_Y.Set(0.0f, 0.0f, 0.0f, 0.0f, 0);
    // For H this field is the wait before firing (500 ms), not a frame time.
    pPart->m_dwFrameMs = kAimWaitMs;
    // Busy means braking. Update clears it once the brake is done.
    pPart->m_bBusy = 1;
    Enter(pLabel, *pPart);
}

void CEnemyH::Update(CEnemyLabel* pLabel)
{
    CEnemyPartC* pPart = GetUnit(pLabel);
    if (pLabel->m_bFinished || !pPart)
        return;
    CEnemyPartC& part = *pPart;
    part.UpdateFlash();
    part.SetViewOffset(pLabel->GetOffsetY());
    const BOOL bRight = IsRightward();
    D3DVECTOR& p = part.m_vPos;
    // Unlike C, a rightward H adds the speed directly, so positive speed moves it forward.
    p.x += bRight ? part.m_X.fValue : -part.m_X.fValue;
    p.y += IsUpward() ? -part.m_Y.fValue : part.m_Y.fValue;
    part.m_X.Step();
    part.m_Y.Step();
    // A destroyed unit ends the label at once: it must not fire from its wreck while it waits.
    if (part.m_nLife < 1) {
        Leave(pLabel, part);
        return;
    }
    if (!part.m_bFired) {
        // The moment the brake finishes, the wait clock starts.
        if (part.m_bBusy && part.m_X.nReached) {
            part.m_dwFrameStart = Now();
            part.m_bBusy = 0;
        } else if (!part.m_bBusy && Now() - part.m_dwFrameStart > part.m_dwFrameMs) {
            part.m_bBusy = 1;
            part.m_bFired = 1;
            FireNormalAt(part.m_Normal, pLabel, p.x, p.y);
            // The speed rises from -10 by 0.3125: 32 frames until it is at rest, after which it
            // moves forward again.
            part.m_X.Set(-10.0f, 0.3125f, -10.0f, 0.0f, 0);
            part.m_Y.Set(2.5f, 0.0f, 0.0f, 0.0f, 0);
        }
    }
    // It faces the way it moves, and keeps its facing on the frame where the speed is exactly 0.
    const float v = part.m_X.fValue;
    if (v < 0.0f)
        part.SetFacing(bRight ? 1 : 0);
    else if (v > 0.0f)
        part.SetFacing(bRight ? 0 : 1);
    // The exit test runs only while it moves forward.
    if (v <= 0.0f)
        return;
    const float w = (float)part.m_nWidth;
    // The exit is on the far side from where it came in.
    if ((bRight && p.x > 640.0f + w) || (!bRight && p.x < -2.0f * w))
        Leave(pLabel, part);
}
