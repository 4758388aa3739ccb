// What the stage and its labels call in libraries above them, kept apart from the stage so that a
// label reaches its effects without the stage that holds it.
#pragma once
#include "platform/d3d/D3D.h"
#include "platform/ddraw/DDraw.h"
#include "stage/LabelEffects.h"
#include "stage/StageItem.h"

// What the stage calls in libraries above it (enemy bullets, explosions, items, option icons).
// They hand their functions over at start-up; a null one is skipped.
struct STAGEHOOKS {
    void (*MoveEnemyBullets)() = nullptr;
    int (*DrawEnemyBullets2D)(IDirectDrawSurface7* lpSurface) = nullptr;
    int (*DrawEnemyBullets3D)(IDirect3DDevice7* lpDevice) = nullptr;
    void (*ClearExpBombScrollPool)() = nullptr;
    void (*FreeAllItems)() = nullptr;  // CItemGun::FreeAll
    // A new item of the player library, owned by the caller; null when none can be made.
    IStageItem* (*CreateItem)() = nullptr;
    int (*DrawOptionIcons)(IDirectDrawSurface7* lpSurface) = nullptr;
    // The labels' own effects, made when a stage loads (never per frame); the caller deletes them.
    IScrollExplosion* (*CreateExplosion)() = nullptr;
    IStarCircle* (*CreateStarCircle)() = nullptr;
    // At the end of a restart, when the old attempt's explosions are gone: the explosions draw
    // their looks afresh, so a replay of the new attempt sees the same bursts.
    void (*ResetExplosions)() = nullptr;
};

// The functions handed over at start-up; every one is null before.
void SetStageHooks(const STAGEHOOKS& hooks);
const STAGEHOOKS& GetStageHooks();
