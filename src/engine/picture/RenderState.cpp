/*
 * Keeps the preset render states as state-block handles in one static table that all callers
 * share. CreatePresets records the handles on a device, Apply and Capture use a slot by number,
 * and DeletePresets frees them. A handle of 0 marks an empty or failed slot, and Apply, Capture
 * and DeletePresets skip it. Slots above PRESET_ADDITIVE are not recorded here and stay 0.
 */
#include "engine/picture/RenderState.h"

DWORD CRenderState::m_dwBlock[CRenderState::MAX_PRESETS] = {};

namespace {

// Opaque, colour-keyed and lit: sprites and terrain pictures.
void RecordOpaque(IDirect3DDevice7* lpDevice)
{
    lpDevice->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    lpDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
    lpDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
    lpDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    lpDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    lpDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
}

// Additive, unlit glow. Z writes stay off afterwards: whoever needs them sets them again.
void RecordAdditive(IDirect3DDevice7* lpDevice)
{
    lpDevice->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    lpDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    lpDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    lpDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    lpDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    lpDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
}

// Between BeginStateBlock and EndStateBlock, the body's SetRenderState calls go into the block; a
// null body records an empty one. If either call fails, the result is 0, the empty-slot value.
DWORD Record(IDirect3DDevice7* lpDevice, void (*pfnBody)(IDirect3DDevice7*))
{
    DWORD dwBlock = 0;
    if (FAILED(lpDevice->BeginStateBlock())) {
        return 0;
    }
    if (pfnBody) {
        pfnBody(lpDevice);
    }
    if (FAILED(lpDevice->EndStateBlock(&dwBlock))) {
        return 0;
    }
    return dwBlock;
}

} // namespace

int CRenderState::CreatePresets(IDirect3DDevice7* lpDevice)
{
    // The old blocks are freed first, so a second call does not leave earlier handles on the
    // device.
    DeletePresets(lpDevice);
    m_dwBlock[PRESET_NONE] = Record(lpDevice, nullptr);
    // The capture is taken right after PRESET_NONE is recorded, before the opaque and additive
    // bodies run.
    Capture(lpDevice, PRESET_NONE);
    m_dwBlock[PRESET_OPAQUE] = Record(lpDevice, RecordOpaque);
    m_dwBlock[PRESET_ADDITIVE] = Record(lpDevice, RecordAdditive);
    // Returns 1 even when a recording failed; that slot is 0, and Apply then does nothing for it.
    return 1;
}

void CRenderState::Apply(IDirect3DDevice7* lpDevice, int nPreset)
{
    if (lpDevice && nPreset >= 0 && nPreset < MAX_PRESETS && m_dwBlock[nPreset]) {
        lpDevice->ApplyStateBlock(m_dwBlock[nPreset]);
    }
}

void CRenderState::Capture(IDirect3DDevice7* lpDevice, int nPreset)
{
    if (lpDevice && nPreset >= 0 && nPreset < MAX_PRESETS && m_dwBlock[nPreset]) {
        lpDevice->CaptureStateBlock(m_dwBlock[nPreset]);
    }
}

void CRenderState::DeletePresets(IDirect3DDevice7* lpDevice)
{
    for (DWORD& dwBlock : m_dwBlock) {
        if (dwBlock && lpDevice) {
            lpDevice->DeleteStateBlock(dwBlock);
        }
        // Slots are zeroed even when lpDevice is null, so the table reads as empty afterwards.
        dwBlock = 0;
    }
}

DWORD CRenderState::GetHandle(int nPreset)
{
    return (nPreset >= 0 && nPreset < MAX_PRESETS) ? m_dwBlock[nPreset] : 0;
}
