/*
 * Passes a contact on to the other object's enemy-bullet hit handler.
 */
#include "bullet/EBScrollPart.h"

#include "stage/CrushableSet.h"

int CEBScrollPart::Collide(CStage* pStage, CCrushable* pOther)
{
    return pOther ? pOther->HitByEnemyBullet(pStage, this) : 0;
}
