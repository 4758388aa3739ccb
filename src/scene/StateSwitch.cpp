/*
 * Spots one target key sequence typed on seven watched keys. Update turns each fresh press into
 * one Input call, and Input keeps only the typed keys that still form a prefix of the target,
 * dropping older keys from the front when a press breaks the match. The target is built with
 * AddTarget after Clear. Reset forgets the typing but keeps the target. Once the whole target is
 * matched, the switch ignores keys until Reset.
 */
#include "scene/StateSwitch.h"

#include <cassert>
#include <cstring>

#include "engine/input/Input.h"
#include "engine/input/KeyRecorder.h"
#include "platform/win/Win.h"

namespace {

const int kWatched[STATESWITCH_KEYS] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, 'Z', 'X', VK_SHIFT};

} // namespace

CStateSwitch::CStateSwitch()
{
    Clear();
}

void CStateSwitch::Clear()
{
    Reset();
    for (int& n : m_nTarget) {
        n = -1;
    }
    m_nTargetLen = 0;
}

void CStateSwitch::Reset()
{
    m_bDone = 0;
    m_nMatched = -1;
    for (int& n : m_nInpSeq) {
        n = -1;
    }
    m_nInpSeqLen = 0;
    for (int i = 0; i < STATESWITCH_KEYS; i++) {
        m_Keys[i] = WATCHKEY{kWatched[i], 0};
    }
}

void CStateSwitch::AddTarget(int nVirtKey)
{
    if (m_nTargetLen < STATESWITCH_MAX) {
        m_nTarget[m_nTargetLen++] = nVirtKey;
    }
}

void CStateSwitch::Update()
{
    if (m_bDone) {
        return;
    }
    const int nInput = CInputState::GetInput(0);
    for (WATCHKEY& key : m_Keys) {
        // A key reaches Input only on the update it goes down; holding it sends nothing more until
        // it is released and pressed again.
        if (!CKeyRecorder::IsKeyDown(nInput, key.nVirtKey)) {
            key.bLatch = 0;
        } else if (!key.bLatch) {
            key.bLatch = 1;
            Input(key.nVirtKey);
        }
    }
}

// After a press that breaks the match, gives the distance back to the nearest earlier target
// position holding the pressed key. With target Up Up Down and Up Up Up typed, target[2] is Down
// and target[1] is Up, so one key is dropped and Up Up stays matched.
int CStateSwitch::DropCount() const
{
    const int n = m_nInpSeqLen;
    if (n == 0) {
        return 0;
    }
    const int nLast = m_nInpSeq[n - 1];
    if (m_nTarget[n - 1] == nLast) {
        return 0;
    }
    for (int d = 1; d < n; d++) {
        if (m_nTarget[n - 1 - d] == nLast) {
            return d;
        }
    }
    return n - 1;
}

void CStateSwitch::Drop(int nCount)
{
    assert(m_nInpSeqLen - nCount >= 0 && "m_nInpSeqLen >= 0");
    if (nCount > m_nInpSeqLen) {
        nCount = m_nInpSeqLen;
    }
    // Shifts the kept keys to the front and marks the freed tail with -1.
    memmove(m_nInpSeq, m_nInpSeq + nCount, sizeof(int) * (size_t)(m_nInpSeqLen - nCount));
    m_nInpSeqLen -= nCount;
    for (int i = m_nInpSeqLen; i < STATESWITCH_MAX; i++) {
        m_nInpSeq[i] = -1;
    }
}

void CStateSwitch::Input(int nVirtKey)
{
    // With an empty target, m_nMatched + 1 is 0 and so is m_nTargetLen, so no key is ever taken.
    if (m_bDone || m_nMatched + 1 < 0 || m_nMatched + 1 >= m_nTargetLen) {
        return;
    }
    if (m_nInpSeqLen < STATESWITCH_MAX) {
        m_nInpSeq[m_nInpSeqLen++] = nVirtKey;
    }
    Drop(DropCount());
    // Drops keys until the rest is a prefix of the target; if the sequence empties, m_nMatched
    // goes back to -1.
    while (m_nInpSeqLen > 0) {
        bool bMatch = true;
        for (int j = 0; j < m_nInpSeqLen && bMatch; j++) {
            bMatch = m_nInpSeq[j] == m_nTarget[j];
        }
        if (bMatch) {
            break;
        }
        Drop(1);
        Drop(DropCount());
    }
    m_nMatched = m_nInpSeqLen - 1;
    if (m_nMatched == m_nTargetLen - 1) {
        m_bDone = 1;
    }
}

void CStateSwitch::ForceDone()
{
    if (m_bDone || m_nTargetLen == 0) {
        return;
    }
    // Feeds the target in order, as if it were typed.
    for (int i = 0; i < m_nTargetLen; i++) {
        Input(m_nTarget[i]);
    }
}
