/*
 * Runs a fixed pool of scrolling explosions and the handles that claim them. A handle takes an
 * element through AllocExpBombScroll, then places, styles and starts it. The element then waits in
 * the draw registry until its delay has passed, begins its burst and joins the scroll registry.
 * There Tick adds a drift that depends on the scroll speed, plus a second burst step each frame.
 * When the burst goes idle the element stops and leaves both registries. The busy flags and each
 * element's holder link decide which elements may be handed out.
 */
#include "bullet/ExpBombScroll.h"

#include "engine/motion/AppTimer.h"
#include "engine/sound/PCMManagerTask.h"

namespace {

const int kScrollDriftDivisor = 60;

// The s_dwBusy flag at the same index is set while a handle holds that element; the element's own
// idle and finished flags tell whether it is waiting or running.
CExpBombScroll s_Pool[EXPBOMB_POOL_SIZE];
DWORD s_dwBusy[EXPBOMB_POOL_SIZE];

// Searches by address; any pointer that is not one of the pool's elements gives -1, which
// FreeExpBombScroll treats as nothing to free.
int PoolIndexOf(const CExpBombScroll* p)
{
    for (int i = 0; i < EXPBOMB_POOL_SIZE; i++) {
        if (p == &s_Pool[i])
            return i;
    }
    return -1;
}

// The looks of an explosion before any style.
const int kDefaultLongestLife = 80;
const int kDefaultShortestLife = 0;
const float kDefaultHighestSpeed = 4.0f;
const float kDefaultLowestSpeed = 0.0f;

void SetLooks(CExpBombScroll* p, const char* pszSound, int nLongest, int nShortest, float fHighest, float fLowest,
              BOOL bPicture)
{
    p->m_pszSound = pszSound;
    p->m_nLongestLife = nLongest;
    p->m_nShortestLife = nShortest;
    p->m_fHighestSpeed = fHighest;
    p->m_fLowestSpeed = fLowest;
    p->m_bPicture = bPicture;
}

} // namespace

// ---- The scrolling explosion ----------------------------------------------------------------------

CExpBombScroll::~CExpBombScroll()
{
    Stop();
    CShowableSet::Unregister(this, 0);
}

void CExpBombScroll::Start(DWORD dwDelay)
{
    m_dwDelay = dwDelay;
    m_dwStart = CAppTimer::GetElapsed(0);
    m_bFinished = 0;
    // Kept out of the scroll registry while it waits, so Tick neither drifts nor steps a burst
    // that has not begun; Update registers it once the delay is over.
    CScrollableSet::Unregister(this);
    CShowableSet::Register(this, 0);
}

void CExpBombScroll::SetPosition(float x, float y)
{
    m_fX = x;
    // Callers give y up, but the burst keeps screen y: y = 30 is stored as -30.
    m_fY = -y;
    m_fZ = 0.0f;
}

void CExpBombScroll::SetStyle(int nStyle)
{
    SetExpBombStyle(this, nStyle);
}

void CExpBombScroll::Update()
{
    if (m_bFinished) {
        if (CShowable::m_nIndex >= 0)
            CShowableSet::Unregister(this, 0);
        return;
    }
    // Unsigned difference of timer readings; nothing happens until dwDelay ms have passed since
    // Start.
    if (CAppTimer::GetElapsed(0) - m_dwStart < m_dwDelay)
        return;
    // An idle element past its delay has not begun yet: this call begins it and plays the sound,
    // and the first burst step waits for the next call.
    if (m_bIdle) {
        Begin();
        m_bFinished = 0;
        CScrollableSet::Register(this);
        if (m_pszSound && *m_pszSound)
            g_PCMManagerTask.Play(m_pszSound);
        return;
    }
    CExpBomb4::Update();
    // The burst went idle during this step; Stop marks it finished, which is what the handle's
    // IsFinished reads.
    if (m_bIdle) {
        CShowableSet::Unregister(this, 0);
        Stop();
    }
}

void CExpBombScroll::Tick()
{
    // Drift pushes sparks left by the square of the scroll speed over 60: a speed of 6 gives -36 /
    // 60 = -0.6.
    m_vDrift = D3DVECTOR{{-m_fScrollSpeed * m_fScrollSpeed / (float)kScrollDriftDivisor}, {0.0f}, {0.0f}};
    CExpBomb4::Update();
    if (m_bIdle)
        CShowableSet::Unregister(this, 0);
}

void CExpBombScroll::Stop()
{
    m_bFinished = 1;
    CScrollableSet::Unregister(this);
    CExpBomb4::Stop();
}

// ---- The handle -----------------------------------------------------------------------------------

CExpBombScrollRef::~CExpBombScrollRef()
{
    if (m_pElement) {
        FreeExpBombScroll(m_pElement);
        // Freed without Stop, so an explosion that is waiting or running still goes off; only its
        // link back to this handle is cut.
        m_pElement->m_pOwner = nullptr;
        m_pElement = nullptr;
    }
}

CExpBombScroll* CExpBombScrollRef::Get()
{
    if (!m_pElement) {
        m_pElement = AllocExpBombScroll();
        if (m_pElement)
            m_pElement->m_pHolder = this;
    }
    return m_pElement;
}

void CExpBombScrollRef::Explode(float x, float y, DWORD dwDelay)
{
    CExpBombScroll* p = Get();
    if (!p)
        return;
    p->SetPosition(x, y);
    p = Get();
    // Style 0 (the default) and any value outside 1 to 4 leave the looks that the element's last
    // style set.
    SetExpBombStyle(p, m_nStyle);
    p->m_pOwner = this;
    p->Start(dwDelay);
}

BOOL CExpBombScrollRef::IsFinished()
{
    // With no element, or an idle one, Get may allocate; the finished flag then tells a waiting
    // explosion (0) from a done one (1), and an empty pool counts as finished. A running burst
    // gives 0.
    if (!m_pElement || m_pElement->m_bIdle) {
        CExpBombScroll* p = Get();
        return p ? p->m_bFinished : 1;
    }
    return 0;
}

void CExpBombScrollRef::Release()
{
    CExpBombScroll* p = m_pElement;
    if (!p)
        return;
    m_pElement = nullptr;
    p->Stop();
    p->m_pOwner = nullptr;
    FreeExpBombScroll(p);
}

// ---- The pool -------------------------------------------------------------------------------------

// A free element first; else one that a handle holds but has not started, taken from that handle
// (which gets another when it needs one). Waiting and running elements are never handed out.
CExpBombScroll* AllocExpBombScroll()
{
    // Pass 0 takes only elements no handle holds; pass 1 also takes an idle, finished one that a
    // handle holds and cuts that handle's link, so its next Get allocates afresh. With all 128
    // waiting or running the result is null.
    for (int nPass = 0; nPass < 2; nPass++) {
        for (int i = 0; i < EXPBOMB_POOL_SIZE; i++) {
            CExpBombScroll& e = s_Pool[i];
            if (!e.m_bIdle || !e.m_bFinished || (nPass == 0 && s_dwBusy[i]))
                continue;
            // The old holder's pointer is cleared only if it still names this element.
            if (e.m_pHolder && e.m_pHolder->m_pElement == &e)
                e.m_pHolder->m_pElement = nullptr;
            e.m_pHolder = nullptr;
            s_dwBusy[i] = 1;
            return &e;
        }
    }
    return nullptr;
}

void FreeExpBombScroll(CExpBombScroll* p)
{
    const int i = PoolIndexOf(p);
    if (i < 0)
        return;
    // Only the busy flag and the holder link are cleared; a running burst carries on.
    s_dwBusy[i] = 0;
    p->m_pHolder = nullptr;
}

void ClearExpBombScrollPool()
{
    for (DWORD& dwBusy : s_dwBusy)
        dwBusy = 0;
}

void ResetExplosions()
{
    // Each stage starts from the same pool whatever ran before it: an explosion set off without a
    // style of its own would otherwise last as long as the last one its element showed, and a
    // replay could differ from its recording.
    for (CExpBombScroll& e : s_Pool) {
        if (!e.m_bIdle || !e.m_bFinished)
            e.Stop();
        SetLooks(&e, "", kDefaultLongestLife, kDefaultShortestLife, kDefaultHighestSpeed, kDefaultLowestSpeed, 1);
    }
    // Reseeding with 1 makes the explosion generator give the same sequence at every stage start.
    GetExplosionRandom().Srand(1);
}

CExpBombScroll* GetExpBombScrollPool()
{
    return s_Pool;
}

int IsExpBombScrollBusy(int nIndex)
{
    // Indices outside 0..127 report not busy.
    return nIndex >= 0 && nIndex < EXPBOMB_POOL_SIZE ? (int)s_dwBusy[nIndex] : 0;
}

// ---- Styles ---------------------------------------------------------------------------------------

void SetExpBombStyle1(CExpBombScroll* p)
{
    // Styles 1 and 3 set the same values; style 2 lives longer and flies faster; style 4 is short,
    // has no picture and uses the other sound.
    SetLooks(p, EXPBOMB_BREAK2_WAVE, 40, 20, 8.0f, 4.0f, 1);
}

void SetExpBombStyle2(CExpBombScroll* p)
{
    SetLooks(p, EXPBOMB_BREAK2_WAVE, 40, 30, 12.0f, 8.0f, 1);
}

void SetExpBombStyle3(CExpBombScroll* p)
{
    SetLooks(p, EXPBOMB_BREAK2_WAVE, 40, 20, 8.0f, 4.0f, 1);
}

void SetExpBombStyle4(CExpBombScroll* p)
{
    SetLooks(p, EXPBOMB_BREAK1_WAVE, 8, 5, 4.0f, 2.0f, 0);
}

void SetExpBombStyle(CExpBombScroll* p, int nStyle)
{
    switch (nStyle) {
    case 1:
        SetExpBombStyle1(p);
        break;
    case 2:
        SetExpBombStyle2(p);
        break;
    case 3:
        SetExpBombStyle3(p);
        break;
    case 4:
        SetExpBombStyle4(p);
        break;
    default:
        break;
    }
}
