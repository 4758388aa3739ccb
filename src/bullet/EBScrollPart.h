// The enemy shots that also scroll with the stage. What they all do alike lives here once: the view
// offset the scroll registry hands them, the scroll step passed on as a player scroll that most of
// them ignore, contact with the heroine settled by her own handler, and a stop that leaves every
// registry. A shot overrides only what it does its own way.
#pragma once
#include "bullet/EBulletPart.h"
#include "engine/widget/ShowableSet.h"

class CEBScrollPart : public CEBulletPart, public CScrollable {
public:
    // Whatever it meets decides what the contact does to it.
    int Collide(CStage* pStage, CCrushable* pOther) override;
    void SetPlayerScroll(int) override {}
    void Stop() override { LeaveRegistries(this); }

    void SetScrollSpeed(float fOffset) override { m_fViewOffset = fOffset; }
    void SetScrollPos(float fStep) override { SetPlayerScroll((int)fStep); }

    // A shot that holds no class-wide pictures has nothing to load or free once.
    static int LoadShared(IDirect3DDevice7*) { return 1; }
    static void ReleaseShared() {}

    // The main layer's vertical camera offset, as last broadcast.
    float m_fViewOffset = 0.0f;
};
