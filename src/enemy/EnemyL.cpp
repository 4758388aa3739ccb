/*
 * Drives kind L on top of the station behaviour: it flies in, stops on the fire line and shows its
 * charge, fires one timed laser a second later with a recoil that pushes it back, and leaves after
 * 2.5 s in place. SetupWeapons fixes the laser's and charge's settings once, Spawn resets the
 * per-visit flag and weapons, and Update places the weapons with the body after each step.
 */
#include "enemy/EnemyL.h"

#include "engine/motion/AppTimer.h"
#include "engine/sound/Sound.h"
#include "enemy/EnemyLabel.h"

namespace {

const DWORD kChargeMs = 1000;
const DWORD kLeaveMs = 2500;
const DWORD kChargeShowMs = 800;
const float kLaserGrowth = 40.0f;
const DWORD kLaserHoldMs = 1000;
const float kLaserScale = 0.2f;
const float kChargeAhead = 45.0f;
const float kLaserBehind = 20.0f;

} // namespace

CEnemyL::CEnemyL(int nVariant) : CEnemyStation(nVariant, ENEMY_FAMILY_L, "EnemyL1.bmp", "ENEMY_L1-4") {}

int CEnemyL::CreateParts(int, CEnemyLabel* pLabel)
{
    return pLabel->MakeParts<CEnemyPartL>(ENEMY_FAMILY_L, 1);
}

int CEnemyL::SetupWeapons(IDirect3DDevice7* lpDevice, CEnemyLabel* pLabel, const char*)
{
    CEnemyPartL* pPart = GetUnitL(pLabel);
    if (!pPart)
        return 0;
    pPart->LoadEffects(lpDevice);
    pPart->m_Laser.Load(lpDevice);
    CEBLaserEx& laser = pPart->m_Laser;
    laser.m_fGrowth = kLaserGrowth;
    laser.m_dwHoldTime = kLaserHoldMs;
    laser.m_fScale = kLaserScale;
    laser.m_fScaleStart = kLaserScale;
    laser.m_nDirection = -1;
    laser.m_bTimed = 1;
    pPart->m_Charge.m_dwDuration = kChargeShowMs;
    pPart->m_Charge.m_bEnded = 1;
    return 1;
}

void CEnemyL::Spawn(CEnemyLabel* pLabel)
{
    CEnemyPartL* pPart = GetUnitL(pLabel);
    if (!pPart)
        return;
    pPart->m_Bounce.Detach();
    pPart->m_dwLeaveMs = kLeaveMs;
    pPart->m_bLaserFired = 0;
    pPart->m_Charge.Stop();
    pPart->m_Laser.Stop();
    Enter(pLabel, *pPart);
    PlaceWeapons(*pPart);
}

void CEnemyL::Stop(CEnemyLabel* pLabel)
{
    CEnemyPartL* pPart = GetUnitL(pLabel);
    if (!pPart)
        return;
    pPart->m_Laser.Stop();
    pPart->m_Charge.Stop();
    CEnemyStation::Stop(pLabel);
}

void CEnemyL::PlaceWeapons(CEnemyPartL& part)
{
    const BOOL bLeft = !IsRightward();
    const float x = part.m_vPos.x, fRow = 16.0f - part.m_vPos.y;
    part.m_Charge.SetPosition(D3DVECTOR{{bLeft ? x - kChargeAhead : x + kChargeAhead}, {fRow}, {0.0f}});
    part.m_Laser.SetPosition(D3DVECTOR{{bLeft ? x + kLaserBehind : x - kLaserBehind}, {fRow}, {0.0f}});
}

void CEnemyL::UpdateStay(CEnemyPartL& part)
{
    const DWORD dwIn = Now() - part.m_dwStateTime;
    if (dwIn > kChargeMs && !part.m_bLaserFired) {
        part.m_Charge.Stop();
        // The direction from SetupWeapons is replaced by the facing at the moment of firing, and
        // the weapons are placed first so the beam starts at the current spot.
        part.m_Laser.m_nDirection = IsRightward() ? 1 : -1;
        PlaceWeapons(part);
        part.m_Laser.Fire();
        // The bounce plays through m_X, the same record that moves x below.
        part.m_Bounce.Attach(&part.m_X);
        part.m_Bounce.Start();
        part.m_bLaserFired = 1;
        PlaySoundFile(ENEMYL_FIRE_WAVE);
    }
    // The recoil pushes it backwards.
    part.m_vPos.x += IsRightward() ? -part.m_X.fValue : part.m_X.fValue;
    part.m_Bounce.Update();
    // A set pAcc means a bounce is attached; once it is done it is let go and m_X zeroed, so x
    // stops changing until it leaves.
    if (part.m_Bounce.pAcc && part.m_Bounce.nState == ACCBOUNCE::STATE_DONE) {
        part.m_Bounce.Detach();
        part.m_X.SetConstant(0.0f);
    }
    // Detached first so the bounce no longer drives m_X during the leave.
    if (dwIn > part.m_dwLeaveMs) {
        part.m_Bounce.Detach();
        StartLeaving(part);
    }
}

void CEnemyL::Update(CEnemyLabel* pLabel)
{
    CEnemyPartL* pPart = GetUnitL(pLabel);
    if (pLabel->m_bFinished || !pPart)
        return;
    CEnemyPartL& part = *pPart;
    part.UpdateFlash();
    part.SetViewOffset(pLabel->GetOffsetY());
    // Destroyed while charging, it never fires.
    if (RemoveIfGone(pLabel, part))
        return;
    switch (part.m_nState) {
    case CEnemyPartStation::STATE_ENTER:
        if (Fly(part)) {
            // On arrival x snaps to the fire line and horizontal motion stops; the stay clock
            // starts here, and UpdateStay measures it against 1000 ms and m_dwLeaveMs.
            part.m_vPos.x = IsRightward() ? ENEMY_FIRE_LINE_RIGHT : ENEMY_FIRE_LINE_LEFT;
            part.m_X.SetConstant(0.0f);
            PlaceWeapons(part);
            part.m_Charge.Fire();
            part.m_nState = CEnemyPartStation::STATE_STAY;
            part.m_dwStateTime = Now();
            PlaySoundFile(ENEMYL_CHARGE_WAVE);
        }
        break;
    case CEnemyPartStation::STATE_STAY:
        UpdateStay(part);
        break;
    default:
        Fly(part);
        break;
    }
    // Placed after every state so the charge and a firing laser follow the body, recoil included.
    PlaceWeapons(part);
}
