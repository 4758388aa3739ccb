/*
 * Keeps a global table of up to 256 terrain objects. Register puts an object in the first free
 * slot and stores that slot in the object, and Unregister empties the slot again; the destructor
 * calls Unregister. s_Top is told of each change, and the passes loop only as far as s_Top gives,
 * calling one virtual method per object.
 */
#include "stage/BoundableSet.h"

#include "engine/base/Log.h"
#include "engine/base/SlotTop.h"

namespace {

CBoundable* s_pTable[BOUNDABLE_MAX];
CSlotTop s_Top;

// Each registered object in slot order; the top is read again after each, as objects come and go.
template <typename F> void ForEachObject(F&& call)
{
    for (int i = 0; i < s_Top.Get(); i++) {
        if (CBoundable* pObj = s_pTable[i])
            call(pObj);
    }
}

} // namespace

CBoundable::~CBoundable()
{
    CBoundableSet::Unregister(this);
}

void CBoundableSet::Register(CBoundable* pObj)
{
    // A non-negative index means the object is already in the table.
    if (!pObj || pObj->m_nIndex >= 0)
        return;
    for (int i = 0; i < BOUNDABLE_MAX; i++) {
        if (!s_pTable[i]) {
            s_pTable[i] = pObj;
            pObj->m_nIndex = i;
            s_Top.Filled(i);
            return;
        }
    }
}

void CBoundableSet::Unregister(CBoundable* pObj)
{
    if (!pObj || pObj->m_nIndex < 0)
        return;
    // The fast path: the stored index still points at this object.
    if (pObj->m_nIndex < BOUNDABLE_MAX && s_pTable[pObj->m_nIndex] == pObj) {
        s_pTable[pObj->m_nIndex] = nullptr;
        pObj->m_nIndex = -1;
        s_Top.Emptied(s_pTable);
        return;
    }
    // Otherwise the index is out of range or stale, so the slot is searched for by pointer. If it
    // is not found, the object keeps its index.
    DebugPrintf("判定リストのインデックスが不正です。\n");
    for (CBoundable*& pSlot : s_pTable) {
        if (pSlot == pObj) {
            pSlot = nullptr;
            pObj->m_nIndex = -1;
            s_Top.Emptied(s_pTable);
            return;
        }
    }
}

void CBoundableSet::UpdateAll()
{
    ForEachObject([](CBoundable* pObj) { pObj->Update(); });
}

void CBoundableSet::MoveAll()
{
    ForEachObject([](CBoundable* pObj) { pObj->Move(); });
}

void CBoundableSet::CollideTerrainAll(CStage* pStage, BOUNDCOLLIDEPROC pfnCollide)
{
    if (!pfnCollide)
        return;
    ForEachObject([&](CBoundable* pObj) { pfnCollide(pStage, pObj); });
}

int CBoundableSet::DrawDebugAll(IDirectDrawSurface7* lpSurface)
{
    ForEachObject([lpSurface](CBoundable* pObj) { pObj->DrawDebug(lpSurface); });
    return 1;
}

void CBoundableSet::Clear()
{
    for (CBoundable*& pSlot : s_pTable) {
        // Registered objects get their index back to -1, so they can be registered again; nothing
        // else is called on them.
        if (pSlot)
            pSlot->m_nIndex = -1;
        pSlot = nullptr;
    }
    s_Top.Clear();
}

CBoundable* CBoundableSet::GetAt(int nSlot)
{
    return (nSlot >= 0 && nSlot < BOUNDABLE_MAX) ? s_pTable[nSlot] : nullptr;
}
