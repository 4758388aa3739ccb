// How far a table of object slots is in use: one past its last filled slot, every slot from there on
// being empty, so that a pass over the objects looks no further. A stage's start runs 500 silent
// passes over tables that are nearly empty then, which took some 3 million instructions of the
// tick a loading fade ends in when every pass looked at every slot.
#pragma once

class CSlotTop {
public:
    int Get() const { return m_nTop; }
    void Filled(int nSlot)
    {
        if (nSlot >= m_nTop) {
            m_nTop = nSlot + 1;
        }
    }
    // After a slot of ppSlots was emptied: the top comes down past the empty slots under it.
    template <typename T> void Emptied(T* const* ppSlots)
    {
        while (m_nTop > 0 && !ppSlots[m_nTop - 1]) {
            m_nTop--;
        }
    }
    void Clear() { m_nTop = 0; }

private:
    int m_nTop = 0;
};
