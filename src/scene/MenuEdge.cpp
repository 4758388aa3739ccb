/*
 * Menu helpers: player 0's input, a key-down test on an input, and the power-up sound.
 */
#include "scene/MenuEdge.h"

#include "engine/input/Input.h"
#include "engine/input/KeyRecorder.h"
#include "engine/sound/Sound.h"

int MenuInput()
{
    return CInputState::GetInput(0);
}

int IsMenuKeyDown(int nInput, int nVirtKey)
{
    return CKeyRecorder::IsKeyDown(nInput, nVirtKey) ? 1 : 0;
}

void PlayMenuPowerUp()
{
    PlaySoundFile(".\\GameData\\System\\PowerUp.wav");
}
