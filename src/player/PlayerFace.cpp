/*
 * Loads four cockpit face pictures, chooses which one shows from elapsed time, and blits it
 * color-keyed at m_fX, m_fY. ShowDamage stamps the time and shows the hurt face. Update keeps it
 * until its time passes, then goes to calm or, if the danger flag is set, to the first worried
 * face. While danger lasts, Update swaps the two worried faces every 200 ms. Faces change only
 * when Update is called each tick.
 */
#include "player/PlayerFace.h"

#include <climits>

#include "engine/motion/AppTimer.h"
#include "engine/base/Log.h"
#include "engine/picture/SurfaceUtil.h"
#include "player/HudDraw.h"

namespace {

const char* const kFaceRegions[FACE_COUNT] = {"FaceNormal", "FaceDamage", "FaceDanger1", "FaceDanger2"};

} // namespace

int CPlayerFace::Load(IDirect3DDevice7* lpDevice)
{
    // Release runs first so a repeated Load starts from empty surfaces.
    Release();
    int bOk = 1;
    for (int i = 0; i < FACE_COUNT; i++) {
        // Every face is tried even after a failure, and bOk ends 0 if any load failed.
        bOk &= m_Face[i].LoadFromIndex(lpDevice, IMGKEY{"CockpitIndex.txt", kFaceRegions[i]}, nullptr, MEM_VIDEO);
        m_Face[i].SetColorKeyGreen();
    }
    return bOk;
}

void CPlayerFace::Release()
{
    for (CDSurface& face : m_Face)
        face.Release();
}

void CPlayerFace::Reset()
{
    m_nFace = FACE_NORMAL;
    m_bDanger = 0;
    m_dwDamageTime = DAMAGE_MS;
}

void CPlayerFace::ShowDamage(int bForever)
{
    // INT_MAX ms is about 24 days, so the hurt face lasts until Reset or another ShowDamage.
    m_dwDamageTime = bForever ? (DWORD)INT_MAX : (DWORD)DAMAGE_MS;
    m_dwDamageStamp = CAppTimer::GetElapsed(0);
    m_nFace = FACE_DAMAGE;
}

void CPlayerFace::Update()
{
    const DWORD dwNow = CAppTimer::GetElapsed(0);
    switch (m_nFace) {
    case FACE_NORMAL:
        break;
    case FACE_DAMAGE:
        // Unsigned subtraction of stamps: stamp 5000 and now 6001 gives 1001, which exceeds the
        // 1000 ms and ends the hurt face.
        if (dwNow - m_dwDamageStamp > m_dwDamageTime) {
            m_nFace = m_bDanger ? FACE_DANGER1 : FACE_NORMAL;
            // The blink clock starts here so the first worried face shows a full 200 ms.
            m_dwBlinkStamp = dwNow;
        }
        break;
    case FACE_DANGER1:
    case FACE_DANGER2:
        if (!m_bDanger) {
            m_nFace = FACE_NORMAL;
        } else if (dwNow - m_dwBlinkStamp > DANGER_BLINK_MS) {
            m_nFace = m_nFace == FACE_DANGER1 ? FACE_DANGER2 : FACE_DANGER1;
            m_dwBlinkStamp = dwNow;
        }
        break;
    default:
        // A stray value is not worth stopping the game for: she looks calm again.
        DebugPrintf("cockpit face out of range (%d)\n", m_nFace);
        m_nFace = FACE_NORMAL;
        break;
    }
}

int CPlayerFace::Draw(IDirectDrawSurface7* lpSurface)
{
    // SetFace accepts any value, so an out-of-range face draws the calm picture.
    const int nFace = (m_nFace >= 0 && m_nFace < FACE_COUNT) ? m_nFace : FACE_NORMAL;
    return BltKeyedCell(lpSurface, m_Face[nFace].GetSurface(), nullptr, (int)m_fX, (int)m_fY);
}
