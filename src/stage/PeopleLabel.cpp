/*
 * Drives a passer-by label. Until the player's damage area touches its picture, it scrolls left
 * with the stage. The touch throws its items in a fan, plays its voice, and starts its speech
 * texts near the player and a star circle; from then on it spins away to the right as a sprite
 * while the speech rises. Setup must run before Spawn, since it builds the items, texts and queued
 * voice that a hit uses, and Stop ends the life and unregisters it.
 */
#include "stage/PeopleLabel.h"

#include <cmath>

#include "engine/motion/Geometry.h"
#include "engine/sound/PCMManagerTask.h"
#include "platform/d3d/D3DX.h"
#include "stage/StageHooks.h"
#include "rvm/rvm_stl.h"

namespace {

const float kThrowSpeed = 13.0f;
const float kThrowFirst = -0.5233334f;
const float kThrowArc = 1.0466666f;
const float kFlySpeed = 12.0f;
const float kTextLineStep = 22.0f;

} // namespace

CPeopleLabel::~CPeopleLabel()
{
    FreeItems();
    delete m_pStarCir;
}

// Every slot is deleted and nulled, not only the first m_nItemCount, so no slot from an earlier
// Setup survives.
void CPeopleLabel::FreeItems()
{
    for (IStageItem*& pItem : m_pItems) {
        delete pItem;
        pItem = nullptr;
    }
    m_nItemCount = 0;
}

// Setup queues this name and HitByPlayer plays it: folder + "People" + code + ".wav".
rvm::string CPeopleLabel::GetVoicePath() const
{
    return m_strFolder + "People" + (m_pPeople ? m_pPeople->GetCode() : "") + ".wav";
}

int CPeopleLabel::Setup(IDirect3DDevice7* lpDevice, const char* pszFolder)
{
    if (!m_pPeople)
        return 0;
    // A null folder becomes empty, and one longer than 255 characters is cut.
    m_strFolder = pszFolder ? pszFolder : "";
    if (m_strFolder.size() > 255)
        m_strFolder.resize(255);
    FreeItems();
    int nKinds[PEOPLE_ITEM_MAX];
    rvm::string segments[PEOPLE_TEXT_MAX];
    int nSegments = 0;
    // Parsing writes the item count straight into m_nItemCount.
    ParsePeopleLine(m_pPeople->GetLine(), nKinds, &m_nItemCount, segments, &nSegments);
    IStageItem* (*pfnCreate)() = GetStageHooks().CreateItem;
    for (int i = 0; i < m_nItemCount; i++) {
        // Without the CreateItem hook, or when it returns null, the slot stays null and
        // HitByPlayer skips it.
        m_pItems[i] = pfnCreate ? pfnCreate() : nullptr;
        if (m_pItems[i])
            m_pItems[i]->SetKind(nKinds[i]);
    }
    const size_t nColon = m_pPeople->GetLine().find(':');
    // The raw speech after the first colon, untrimmed, is kept apart from the parsed segments.
    m_strSpeech = nColon == rvm::string::npos ? rvm::string() : m_pPeople->GetLine().substr(nColon + 1);
    for (CTextSurface& text : m_Texts)
        text.Release();
    m_nTextCount = 0;
    // A segment whose text fails to Create is skipped without leaving a gap, so m_Texts stays
    // packed up to m_nTextCount.
    for (int i = 0; i < nSegments; i++) {
        if (m_Texts[m_nTextCount].Create(lpDevice, segments[i].c_str(), 1))
            m_nTextCount++;
    }
    g_PCMManagerTask.QueueStageSound(GetVoicePath().c_str());
    // The star circle is made once and kept across Setups; the destructor frees it.
    if (!m_pStarCir && GetStageHooks().CreateStarCircle)
        m_pStarCir = GetStageHooks().CreateStarCircle();
    return 1;
}

void CPeopleLabel::Spawn()
{
    // Per-life state is reset, so a respawned label walks in unhit with no spin or rise left over.
    m_bHit = 0;
    m_fSpinAngle = 0.0f;
    m_Spin.Set(1.0f, -0.02f, 0.02f, 1.0f, 1);
    m_vTextPos = D3DVECTOR{};
    m_Rise = ACCINFO{};
    m_Rise.nClamp = 1;
    m_bFinished = 0;
    CCrushableSet::Register(this);
}

RECT CPeopleLabel::GetPictureRect()
{
    HITQUAD q;
    GetDamageQuad(&q);
    RECT rc;
    GetQuadRect(&rc, q.v);
    return rc;
}

HITQUAD* CPeopleLabel::GetDamageQuad(HITQUAD* pOut)
{
    int w = 0, h = 0;
    if (m_pPeople)
        m_pPeople->GetSize(&w, &h);
    // The quad is centred in a 64-wide cell, bottom-aligned 64 below m_vPos, then moved by
    // m_fOffsetY. Example: a 40 by 48 picture at (200,100) with no offset spans x 212..252 and y
    // 116..164.
    const float x = m_vPos.x + (float)(32 - w / 2);
    const float y = m_vPos.y + m_fOffsetY + (float)(64 - h);
    pOut->v[0] = D3DVECTOR{{x}, {y}, {0.0f}};
    pOut->v[1] = D3DVECTOR{{x + (float)w}, {y}, {0.0f}};
    pOut->v[2] = D3DVECTOR{{x + (float)w}, {y + (float)h}, {0.0f}};
    pOut->v[3] = D3DVECTOR{{x}, {y + (float)h}, {0.0f}};
    return pOut;
}

HITQUAD* CPeopleLabel::GetHitQuad(HITQUAD* pOut)
{
    // An empty quad: a passer-by has no hit outline.
    pOut->Clear();
    return pOut;
}

int CPeopleLabel::HitByPlayer(CStage*, CCrushable* pOther)
{
    // There is at most one hit per life, and only by a player-category crushable.
    if (m_bFinished || !m_pPeople || m_bHit)
        return 0;
    if (!pOther || pOther->m_nCategory != CRUSH_PLAYER)
        return 0;
    IStagePlayer* pPlayer = static_cast<IStagePlayer*>(pOther);
    RECT rcPlayer;
    pPlayer->GetDamageRect(&rcPlayer);
    CELLMASK maskPlayer, maskSelf;
    // The cheap cell-mask test comes before the exact quad overlap.
    GetRectCellMask(&maskPlayer, rcPlayer);
    GetRectCellMask(&maskSelf, GetPictureRect());
    if (!IsCellMaskOverlap(maskPlayer, maskSelf))
        return 0;
    D3DVECTOR quadPlayer[4];
    pPlayer->GetDamageQuad(quadPlayer);
    HITQUAD quadSelf;
    GetDamageQuad(&quadSelf);
    if (!IsQuadOverlap(quadPlayer, quadSelf.v))
        return 0;

    m_bHit = 1;
    for (int i = 0; i < m_nItemCount; i++) {
        if (!m_pItems[i])
            continue;
        m_pItems[i]->SetPosition(m_vPos);
        m_pItems[i]->SetScroll(m_fSpeed);
        // The items fan out evenly inside the arc, never on its ends. With 3 items, the angles are
        // kThrowFirst minus 1/4, 2/4 and 3/4 of kThrowArc.
        m_pItems[i]->Launch(kThrowSpeed, kThrowFirst - (float)(i + 1) * kThrowArc / (float)(m_nItemCount + 1));
    }
    g_PCMManagerTask.Play(GetVoicePath().c_str());
    D3DVECTOR vPlayer;
    pPlayer->GetPosition(&vPlayer);
    // The speech is anchored at the player's x and the label's own y.
    m_vTextPos = D3DVECTOR{{vPlayer.x}, {m_vPos.y}, {m_vPos.z}};
    // Laid out first: a text starts from its start position, which would otherwise be stale.
    LayoutTexts();
    for (int i = 0; i < m_nTextCount; i++)
        m_Texts[i].Start();
    m_Rise.Set(4.0f, -0.0533333f, 0.0f, 4.0f, 1);
    if (m_pStarCir) {
        // The star circle takes y with its sign flipped.
        m_pStarCir->SetPoint(m_vPos.x, -m_vPos.y, 0.0f);
        m_pStarCir->Start();
    }
    return 1;
}

void CPeopleLabel::LayoutTexts()
{
    // The lines are 22 apart, starting 11 per line plus 8 above the anchor. Example: two texts
    // anchored at (300,100) sit at y 70 and 92, and a 60-wide one sits at x 378.
    const float fTop = m_vTextPos.y - (float)(11 * m_nTextCount) - 8.0f;
    for (int i = 0; i < m_nTextCount; i++) {
        const int w = m_Texts[i].GetWidth();
        const float x = m_vTextPos.x + 48.0f + (float)(w / 2);
        const float y = fTop + kTextLineStep * (float)i;
        m_Texts[i].SetStartPos(x, y, 0.0f);
        // A running text flies from where it started; the layout moves it along with the rise,
        // or the speech would stay where it was first placed.
        m_Texts[i].m_fX = x;
        m_Texts[i].m_fY = y;
    }
}

void CPeopleLabel::Update()
{
    if (m_bFinished)
        return;
    // Before the hit, the label scrolls left by m_fSpeed. After it, each frame adds spin, moves 12
    // right and 12 lower in y, lays the texts out again, then lifts the anchor by the rise value.
    if (!m_bHit) {
        m_vPos.x -= m_fSpeed;
    } else {
        m_fSpinAngle -= m_Spin.fValue;
        m_Spin.Step();
        m_vPos.x += kFlySpeed;
        m_vPos.y -= kFlySpeed;
        LayoutTexts();
        m_vTextPos.y -= m_Rise.fValue;
        m_Rise.Step();
    }
    int w = 0, h = 0;
    if (m_pPeople)
        m_pPeople->GetSize(&w, &h);
    // A hit label ends once its picture is past the left or top edge and the rise has reached its
    // end. An unhit one ends when x falls below -64 minus its width.
    const bool bGone = m_vPos.x + (float)w < 0.0f || m_vPos.y + (float)h < 0.0f;
    // A passer-by nobody touched has no speech to wait for: it leaves as any label does.
    const bool bPassed = !m_bHit && m_vPos.x < -64.0f - (float)w;
    if ((bGone && m_Rise.nReached) || bPassed)
        Stop();
}

void CPeopleLabel::Stop()
{
    // The texts stop with the label, so none keeps running after it is unregistered.
    for (CTextSurface& text : m_Texts)
        text.Stop();
    CCrushableSet::Unregister(this);
    m_bFinished = 1;
}

int CPeopleLabel::Draw2D(IDirectDrawSurface7* lpTarget)
{
    // Draw2D shows the standing picture only before the hit; Draw3D takes over after it.
    if (m_bFinished || m_bHit || !m_pPeople)
        return 1;
    HITQUAD q;
    GetDamageQuad(&q);
    return m_pPeople->Draw2D(lpTarget, &q.v[0]);
}

int CPeopleLabel::Draw3D(IDirect3DDevice7* lpDevice)
{
    if (m_bFinished || !m_bHit || !m_pPeople || !lpDevice)
        return 1;
    D3DMATRIX mWorld;
    // The caller's world transform is saved and restored afterwards, so later drawing is
    // unaffected.
    lpDevice->GetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
    D3DXMATRIX mSpin, mMove, mLocal, mCombined;
    D3DXMatrixRotationZ(&mSpin, m_fSpinAngle);
    D3DXMatrixTranslation(&mMove, m_vPos.x, 16.0f - m_vPos.y, 0.0f);
    // Spin comes first, then the move to the label's place with y taken as 16 minus y, then the
    // caller's world transform on top.
    D3DXMatrixMultiply(&mLocal, &mSpin, &mMove);
    D3DXMatrixMultiply(&mCombined, &mLocal, &mWorld);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mCombined);
    m_pPeople->Draw3D(lpDevice);
    lpDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &mWorld);
    return 1;
}
