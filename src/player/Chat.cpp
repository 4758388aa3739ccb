/*
 * Keeps the list of message windows open in the stage chat, with a value stored for each one.
 * SetEntry holds a value for one window until the next Add, which places that window, opens it,
 * silences every listed voice and plays the chat sound. Update moves only windows that are still
 * open. When exactly one window is in its text state, it lets that window close with its
 * animation. Once all windows have closed it clears and hides the list. Show has to be called for
 * Update and Draw to act, because Add does not unhide the list.
 */
#include "player/Chat.h"

#include "engine/sound/Sound.h"

namespace {

const char kChatSound[] = ".\\GameData\\System\\Chat.wav";

} // namespace

// Linear search over the listed windows; -1 when the window is not listed.
int CChat::Find(const CMsgWin* pWin) const
{
    for (int i = 0; i < m_nCount; i++) {
        if (m_pWin[i] == pWin) {
            return i;
        }
    }
    return -1;
}

void CChat::SetEntry(CMsgWin* pWin, int nValue)
{
    // Only one pending entry exists; a second SetEntry replaces the first.
    m_pPendingWin = pWin;
    m_nPendingValue = nValue;
}

void CChat::Add(CMsgWin* pWin)
{
    if (!pWin || Find(pWin) >= 0 || m_nCount >= CHAT_WINDOW_MAX) {
        return;
    }
    // The pending value goes only to the matching window, but any Add clears it, so an Add of
    // another window first loses it.
    m_nValue[m_nCount] = pWin == m_pPendingWin ? m_nPendingValue : 0;
    m_pWin[m_nCount++] = pWin;
    m_pPendingWin = nullptr;
    pWin->m_fTargetX = CHAT_X;
    pWin->m_fTargetY = CHAT_Y;
    pWin->m_fTargetZ = 0.0f;
    pWin->Open();
    // Only a window that speaks alone closes with its squeeze; others go at once.
    pWin->m_bAnimateClose = 0;
    // Voices are stopped on every listed window, the new one included, before the chat sound
    // plays.
    for (int i = 0; i < m_nCount; i++) {
        m_pWin[i]->StopVoice();
    }
    PlaySoundFile(kChatSound);
}

void CChat::Update()
{
    if (m_bHidden) {
        return;
    }
    CMsgWin* pSpeaking = nullptr;
    int nSpeaking = 0;
    bool bAllClosed = true;
    for (int i = 0; i < m_nCount; i++) {
        CMsgWin* pWin = m_pWin[i];
        // Closed windows get no Update and do not count against bAllClosed.
        if (pWin->IsClosed()) {
            continue;
        }
        pWin->Update();
        if (!pWin->IsClosed() && pWin->GetState() == CMsgWin::STATE_TEXT) {
            pSpeaking = pWin;
            nSpeaking++;
        }
        bAllClosed = bAllClosed && pWin->IsClosed();
    }
    // The flag is set only while exactly one window is speaking and is never cleared here.
    if (nSpeaking == 1) {
        pSpeaking->m_bAnimateClose = 1;
    }
    // An empty list also counts as all closed, so Update on it hides the chat.
    if (bAllClosed) {
        Clear();
    }
}

void CChat::Clear()
{
    // Clear only forgets the pointers; it does not close the windows.
    m_nCount = 0;
    m_pPendingWin = nullptr;
    m_bHidden = 1;
}

int CChat::Draw(IDirectDrawSurface7* lpSurface)
{
    if (m_bHidden) {
        return 1;
    }
    // Windows are drawn in Add order, so later ones cover earlier ones; the result is always 1.
    for (int i = 0; i < m_nCount; i++) {
        if (!m_pWin[i]->IsClosed()) {
            m_pWin[i]->Draw(lpSurface);
        }
    }
    return 1;
}
