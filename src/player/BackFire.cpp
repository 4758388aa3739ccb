/*
 * Draws an exhaust flame and a landing smoke effect. CBackFire cuts one sprite sheet into two
 * frames for each pose and flips between them when more than 30 ms have passed. It draws the frame
 * additively at an origin plus a per-pose offset that can be set from params. CLandSmokeSW shares
 * one texture across its CSmokeSW puffs, fans them out from one point in Start, and moves each one
 * by its own velocity plus a common drift on every Update. It stops itself once no puff is left
 * showing. Load has to come before Start, Update or Draw for either effect to show anything.
 */
#include "player/BackFire.h"

#include <algorithm>
#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/base/Param.h"
#include "engine/picture/RenderState.h"
#include "engine/picture/SurfaceUtil.h"
#include "engine/picture/TextureUtil.h"
#include "player/WeaponDraw.h"

namespace {

// The landing smoke's slowest puffs at a spread of 100, in px per update: fast enough that the
// smoke leaves the bike's outline before it fades.
const float kSpreadSpeed = 3.0f;

// Param keys for the pose offsets, indexed by pose like kOffsetDefaults and kFrames; Load reads
// value 0 as x and value 1 as y.
const char* const kOffsetKeys[BACKFIRE_POSES] = {"BACKFIRE_UP", "BACKFIRE_FLAT", "BACKFIRE_DOWN", "BACKFIRE_JUMP"};
// Defaults when a key is missing; the second value is negated when stored, so {-89, 25} becomes
// the offset (-89, -25).
const float kOffsetDefaults[BACKFIRE_POSES][2] = {{-84.0f, -4.0f}, {-89.0f, 25.0f}, {-83.0f, 56.0f}, {-30.0f, -15.0f}};
// Frames of the sheet per pose: left, top, right, bottom of frame 0 and frame 1.
const RECT kFrames[BACKFIRE_POSES][2] = {
    {{0, 0, 100, 80}, {100, 0, 200, 80}},
    {{0, 80, 100, 160}, {100, 80, 200, 160}},
    {{0, 160, 100, 240}, {100, 160, 200, 240}},
    {{200, 0, 320, 120}, {200, 120, 320, 240}},
};

// A w x h quad hanging from its top-left corner (y up), half a pixel off for texel alignment.
void MakeCornerQuad(float w, float h, D3DLVERTEX* pQuad)
{
    // Shifts a quad from MakeQuadVertices so its corner sits at the origin; for 100 x 80 each
    // vertex moves +49.5 in x and -40.5 in y.
    MakeQuadVertices(w, h, pQuad);
    for (int i = 0; i < 4; i++) {
        pQuad[i].x += w / 2.0f - 0.5f;
        pQuad[i].y += -h / 2.0f - 0.5f;
    }
}

} // namespace

// Quad 0 fits the 100 x 80 frames of the first three poses; quad 1 fits the 120 x 120 jump frames
// (x 200 to 320).
CBackFire::CBackFire()
{
    MakeCornerQuad(100.0f, 80.0f, m_Quad[0]);
    MakeCornerQuad(120.0f, 120.0f, m_Quad[1]);
    // The defaults are in place before any Load, so Draw has offsets even if the params are never
    // read.
    for (int p = 0; p < BACKFIRE_POSES; p++)
        m_vOffset[p] = D3DVECTOR{kOffsetDefaults[p][0], -kOffsetDefaults[p][1], 0.0f};
}

void CBackFire::Release()
{
    // Gives back both frame textures of every pose; Load calls this before it creates new ones.
    for (auto& pose : m_lpTexture) {
        SafeRelease(pose[0]);
        SafeRelease(pose[1]);
    }
}

int CBackFire::Load(IDirect3DDevice7* lpDevice)
{
    for (int p = 0; p < BACKFIRE_POSES; p++) {
        // Offsets are re-read on every Load, with the same y negation as the constructor.
        m_vOffset[p].x = GetParamFloat(kOffsetKeys[p], 0, kOffsetDefaults[p][0]);
        m_vOffset[p].y = -GetParamFloat(kOffsetKeys[p], 1, kOffsetDefaults[p][1]);
    }
    // Textures from an earlier Load are released before the slots are overwritten.
    Release();
    // The sheet lives in system memory only as the source of the eight textures and is released
    // once they are cut.
    IDirectDrawSurface7* lpSheet = LoadBitmapSurface(lpDevice, BACKFIRE_PATH, MEM_SYSTEM);
    if (!lpSheet)
        return 0;
    int bOk = 1;
    for (int p = 0; p < BACKFIRE_POSES; p++) {
        for (int f = 0; f < 2; f++) {
            m_lpTexture[p][f] = CreateTextureFromSurface(lpDevice, lpSheet, &kFrames[p][f], 0);
            // One failed frame makes Load return 0, but the loop still tries the rest, and the
            // frames that did load stay in place.
            bOk &= m_lpTexture[p][f] != nullptr;
        }
    }
    SafeRelease(lpSheet);
    return bOk;
}

void CBackFire::Start()
{
    // Frame period of 30 ms; Update flips the frame once this has been exceeded, so at 31 ms or
    // more.
    m_dwFrameTime = 30;
    m_nFrame = 0;
    m_dwStamp = CAppTimer::GetElapsed(0);
    m_bStopped = 0;
}

void CBackFire::Update()
{
    if (m_bStopped)
        return;
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    // Unsigned subtraction keeps the difference right across a timer wrap; at most one flip
    // happens per Update, however late the call.
    if (dwNow - m_dwStamp > m_dwFrameTime) {
        // XOR with 1 alternates between column 0 and column 1 of the pose's frames.
        m_nFrame ^= 1;
        m_dwStamp = dwNow;
    }
}

int CBackFire::DrawPose(IDirect3DDevice7* lpDevice, int nPose)
{
    const D3DVECTOR& off = m_vOffset[nPose];
    // Scale 1 and no rotation; every pose is raised by a further 3 units in y beyond its own
    // offset.
    const D3DMATRIX m =
        ScaleRotateMove(1.0f, 1.0f, 0.0f, m_vOrigin.x + off.x, m_vOrigin.y + off.y - 3.0f, m_vOrigin.z);
    // Only the jump pose uses the 120 x 120 quad; the frame index is shared by both poses drawn in
    // one call.
    return DrawWeaponFan(lpDevice, m_lpTexture[nPose][m_nFrame], m_Quad[nPose == POSE_JUMP ? 1 : 0], m);
}

// In the air the level flame burns under the jump's big one.
int CBackFire::Draw(IDirect3DDevice7* lpDevice)
{
    // Stopped or without a device counts as success with nothing drawn.
    if (m_bStopped || !lpDevice)
        return 1;
    // The additive preset is applied once and covers both draws below.
    CRenderState::Apply(lpDevice, CRenderState::PRESET_ADDITIVE);
    int bOk = 1;
    if (m_nPose == POSE_JUMP)
        bOk &= DrawPose(lpDevice, POSE_UP);
    // Bitwise & means both results count, and the second pose is drawn even if the first failed.
    return bOk & DrawPose(lpDevice, m_nPose);
}

// ---- Landing smoke ------------------------------------------------------------------------------

int CLandSmokeSW::Load(IDirect3DDevice7* lpDevice)
{
    // Stops every puff and frees the previous texture before a reload.
    Release();
    int w = 0, h = 0;
    IDirectDrawSurface7* lpPicture = LoadBitmapSurface(lpDevice, LANDSMOKE_PATH, MEM_SYSTEM);
    if (!lpPicture)
        return 0;
    GetSurfaceSize(lpPicture, &w, &h);
    // Half the picture width; Start multiplies it by m_fScale to get each puff's half size.
    m_fTextureHalf = (float)w / 2.0f;
    m_lpTexture = CreateTextureFromSurface(lpDevice, lpPicture, nullptr, 0);
    SafeRelease(lpPicture);
    // Every puff shares the one texture and the same fixed grey start colour and colour step.
    for (CSmokeSW& puff : m_Puffs) {
        puff.SetTexture(m_lpTexture);
        puff.SetColorJitter(0);
        puff.SetStartColor(0.7f, 0.7f, 0.68f);
        puff.SetColorStep(-0.025f);
        puff.SetQuadSize(w, h);
    }
    // The result depends only on the texture; a missing picture has already returned 0.
    return m_lpTexture ? 1 : 0;
}

void CLandSmokeSW::Release()
{
    Stop();
    SafeRelease(m_lpTexture);
}

// The puffs leave backwards (to the left, the way the ground goes by) over a fan of the rotation,
// as fast as the spread says, and then drift.
void CLandSmokeSW::Start()
{
    // The puff count is clamped to 1..LANDSMOKE_PUFFS, so a count of 0 still starts one puff.
    const int n = std::clamp(m_nCount, 1, LANDSMOKE_PUFFS);
    for (int i = 0; i < LANDSMOKE_PUFFS; i++) {
        CSmokeSW& puff = m_Puffs[i];
        // Puffs beyond the count are stopped, so puffs left from a larger earlier count do not
        // linger.
        if (i >= n) {
            puff.Stop();
            continue;
        }
        // Angles run from 3.14 down by m_fRotation spread over n-1 steps; n = 5 and rotation 1.0
        // give 3.14, 2.89, 2.64, 2.39, 2.14. The max(1, n-1) keeps n = 1 from dividing by zero.
        const float a = 3.14f - m_fRotation * (float)i / (float)std::max(1, n - 1);
        // Speed cycles through 1, 1.5 and 2 times the base by i % 3; a spread of 50 gives 1.5,
        // 2.25, 3.0.
        const float fSpeed = m_fSpread / 100.0f * kSpreadSpeed * (1.0f + 0.5f * (float)(i % 3));
        m_fVel[i][0] = cosf(a) * fSpeed;
        m_fVel[i][1] = sinf(a) * fSpeed;
        // Size, reset and start point are set on each started puff in every Start, so every puff
        // leaves from m_vPos.
        puff.SetHalfSize(m_fTextureHalf * m_fScale);
        puff.Reset();
        puff.SetPosition(m_vPos.x, m_vPos.y, 0.0f);
    }
    m_bStopped = 0;
}

void CLandSmokeSW::Stop()
{
    for (CSmokeSW& puff : m_Puffs)
        puff.Stop();
    m_bStopped = 1;
}

void CLandSmokeSW::Update()
{
    if (m_bStopped)
        return;
    for (int i = 0; i < LANDSMOKE_PUFFS; i++) {
        CSmokeSW& puff = m_Puffs[i];
        if (puff.IsFinished())
            continue;
        // The drift is added to the velocity before the move, so it acts as a constant
        // acceleration.
        m_fVel[i][0] += m_fDrift[0];
        m_fVel[i][1] += m_fDrift[1];
        const D3DVECTOR& p = puff.GetPosition();
        puff.SetPosition(p.x + m_fVel[i][0], p.y + m_fVel[i][1], 0.0f);
        puff.Update();
    }
    // Once no puff is showing, the effect stops itself and Update and Draw skip it until the next
    // Start.
    if (!CountShown())
        m_bStopped = 1;
}

int CLandSmokeSW::CountShown() const
{
    int n = 0;
    for (const CSmokeSW& puff : m_Puffs)
        n += !puff.IsFinished();
    return n;
}

int CLandSmokeSW::Draw(IDirect3DDevice7* lpDevice)
{
    if (m_bStopped || !lpDevice)
        return 1;
    // Every puff is drawn, with no check for finished ones; Draw always reports success.
    for (CSmokeSW& puff : m_Puffs)
        puff.Draw(lpDevice);
    return 1;
}
