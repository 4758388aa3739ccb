// Device set-up answers, state blocks, texture formats, D3DX helpers and object lifetimes.
#include "GfxFixture.h"
#include "platform/d3d/D3DObjects.h"
#include "platform/d3d/Rasterizer.h"

namespace {

// Empty fixture: every test here works through the members it inherits from GfxTest, such as
// m_pDev, m_pD3D, m_pDD, m_pBack and m_pZ.
class DeviceStateTest : public GfxTest {};

// Reads one render state. v starts at a value no checked state uses, so a read that leaves v
// unwritten fails the comparison instead of passing as a real FALSE or zero.
DWORD RS(IDirect3DDevice7* p, D3DRENDERSTATETYPE s)
{
    DWORD v = 0xDEAD;
    p->GetRenderState(s, &v);
    return v;
}

// Recording between BeginStateBlock and EndStateBlock keeps only the states set in that span, each
// with its last value. Applying the block writes back just those states and leaves every other
// state as it is.
TEST_F(DeviceStateTest, BlockRecordsOnlyWhatIsSetAndDoesNotApplyWhileRecording)
{
    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
    m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);
    ASSERT_EQ(m_pDev->BeginStateBlock(), D3D_OK);
    // A second Begin while recording is refused. The first recording stays open, so the sets that
    // follow are still recorded.
    EXPECT_EQ(m_pDev->BeginStateBlock(), D3DERR_INBEGINSTATEBLOCK);
    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    m_pDev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    m_pDev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);  // the last value counts
    m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    DWORD dwAdd = 0;
    // The handle must be nonzero. Zero is later shown to be refused as a block.
    ASSERT_EQ(m_pDev->EndStateBlock(&dwAdd), D3D_OK);
    EXPECT_NE(dwAdd, 0u);
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_LIGHTING), (DWORD)TRUE);  // recording applied nothing
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_ALPHABLENDENABLE), (DWORD)FALSE);

    // ZWRITEENABLE was set before recording and never during it. Changing it here shows that Apply
    // leaves states outside the block alone.
    m_pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    ASSERT_EQ(m_pDev->ApplyStateBlock(dwAdd), D3D_OK);
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_LIGHTING), (DWORD)FALSE);
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_ALPHABLENDENABLE), (DWORD)TRUE);
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_SRCBLEND), (DWORD)D3DBLEND_SRCALPHA);
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_ZWRITEENABLE), (DWORD)FALSE);  // not in the block: untouched
    DWORD dwOp = 0;
    m_pDev->GetTextureStageState(0, D3DTSS_COLOROP, &dwOp);
    EXPECT_EQ(dwOp, (DWORD)D3DTOP_ADD);

    // Capture refreshes the recorded states (only those) from the device.
    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, TRUE);
    // Capture overwrites LIGHTING in the block with TRUE because LIGHTING was recorded. CULLMODE
    // is not in the block, so Capture ignores it. After both are changed again, Apply restores
    // LIGHTING to TRUE and leaves CULLMODE at NONE.
    m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    ASSERT_EQ(m_pDev->CaptureStateBlock(dwAdd), D3D_OK);
    m_pDev->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
    m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    m_pDev->ApplyStateBlock(dwAdd);
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_LIGHTING), (DWORD)TRUE);
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_CULLMODE), (DWORD)D3DCULL_NONE);

    // Once deleted, the handle is refused by both Apply and Delete. Handle 0 is never a block, and
    // End without an open Begin fails.
    ASSERT_EQ(m_pDev->DeleteStateBlock(dwAdd), D3D_OK);
    EXPECT_EQ(m_pDev->ApplyStateBlock(dwAdd), D3DERR_INVALIDSTATEBLOCK);
    EXPECT_EQ(m_pDev->DeleteStateBlock(dwAdd), D3DERR_INVALIDSTATEBLOCK);
    EXPECT_EQ(m_pDev->ApplyStateBlock(0), D3DERR_INVALIDSTATEBLOCK);
    DWORD dwNone = 0;
    EXPECT_EQ(m_pDev->EndStateBlock(&dwNone), D3DERR_NOTINBEGINSTATEBLOCK);
}

// A block recorded with nothing set still yields a handle. Capturing and applying it both succeed
// and change no state.
TEST_F(DeviceStateTest, EmptyBlockChangesNothing)
{
    ASSERT_EQ(m_pDev->BeginStateBlock(), D3D_OK);
    DWORD dwEmpty = 0;
    ASSERT_EQ(m_pDev->EndStateBlock(&dwEmpty), D3D_OK);
    ASSERT_EQ(m_pDev->CaptureStateBlock(dwEmpty), D3D_OK);
    // Snapshots every render state index from 0 to D3D_MAX_RENDERSTATES - 1. CULLMODE is changed
    // after the snapshot and patched into it, so the later loop shows that Apply kept the new
    // value and reverted nothing.
    DWORD before[D3D_MAX_RENDERSTATES];
    for (DWORD s = 0; s < D3D_MAX_RENDERSTATES; s++) {
        before[s] = RS(m_pDev, (D3DRENDERSTATETYPE)s);
    }
    m_pDev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    ASSERT_EQ(m_pDev->ApplyStateBlock(dwEmpty), D3D_OK);
    before[D3DRENDERSTATE_CULLMODE] = D3DCULL_CW;
    for (DWORD s = 0; s < D3D_MAX_RENDERSTATES; s++) {
        ASSERT_EQ(RS(m_pDev, (D3DRENDERSTATETYPE)s), before[s]) << "state " << s;
    }
}

TEST_F(DeviceStateTest, DefaultsAreTheDocumentedOnes)
{
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_ZFUNC), (DWORD)D3DCMP_LESSEQUAL);
    // D3DZB_TRUE, not FALSE, is expected because the fixture attaches a Z buffer.
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_ZENABLE), (DWORD)D3DZB_TRUE);  // a Z buffer is attached
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_ZWRITEENABLE), (DWORD)TRUE);
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_SRCBLEND), (DWORD)D3DBLEND_ONE);
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_DESTBLEND), (DWORD)D3DBLEND_ZERO);
    EXPECT_EQ(RS(m_pDev, D3DRENDERSTATE_COLORKEYENABLE), (DWORD)FALSE);
    DWORD v = 0;
    m_pDev->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, (DWORD)D3DTOP_DISABLE);
    // D3D_MAX_RENDERSTATES and D3D_MAX_STAGES are one past the last valid index. Both are rejected
    // with DDERR_INVALIDPARAMS.
    EXPECT_EQ(m_pDev->SetRenderState((D3DRENDERSTATETYPE)D3D_MAX_RENDERSTATES, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(m_pDev->SetTextureStageState(D3D_MAX_STAGES, D3DTSS_COLOROP, 0), DDERR_INVALIDPARAMS);
}

TEST_F(DeviceStateTest, TransformsViewportMaterialLightRoundTrip)
{
    D3DXMATRIX t, r, got;
    D3DXMatrixTranslation(&t, 1.0f, 2.0f, 3.0f);
    m_pDev->SetTransform(D3DTRANSFORMSTATE_WORLD, &t);
    D3DXMatrixRotationZ(&r, 0.5f);
    // The expected result is r times t, so MultiplyTransform puts the new matrix on the left of
    // the current one. memcmp requires identical bits, so the device must sum in the same order as
    // D3DXMatrixMultiply.
    ASSERT_EQ(m_pDev->MultiplyTransform(D3DTRANSFORMSTATE_WORLD, &r), D3D_OK);
    m_pDev->GetTransform(D3DTRANSFORMSTATE_WORLD, &got);
    D3DXMATRIX want;
    D3DXMatrixMultiply(&want, &r, &t);
    EXPECT_EQ(std::memcmp(got.m, want.m, sizeof(want.m)), 0);
    D3DVIEWPORT7 vp = {};
    m_pDev->GetViewport(&vp);
    EXPECT_EQ(vp.dwWidth, 640u);
    D3DLIGHT7 l = {};
    // Light 0 is present, directional and enabled at set-up. Index 5 is refused.
    ASSERT_EQ(m_pDev->GetLight(0, &l), D3D_OK);
    EXPECT_EQ(l.dltType, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(m_pDev->GetLight(5, &l), DDERR_INVALIDPARAMS);
    BOOL bOn = FALSE;
    m_pDev->GetLightEnable(0, &bOn);
    EXPECT_TRUE(bOn);
}

TEST_F(DeviceStateTest, EnumerationAnswersAreFixed)
{
    struct SEEN {
        int nDevices = 0;
        DWORD dwDevCaps = 0;
        GUID guid = {};
    } seen;
    // The context pointer carries the SEEN record into the capture-less callback. The callback
    // keeps counting through every device because it returns D3DENUMRET_OK.
    m_pD3D->EnumDevices(
        [](LPSTR, LPSTR, D3DDEVICEDESC7* pDesc, LPVOID pCtx) -> HRESULT {
            SEEN* p = static_cast<SEEN*>(pCtx);
            p->nDevices++;
            p->dwDevCaps = pDesc->dwDevCaps;
            p->guid = pDesc->deviceGUID;
            return D3DENUMRET_OK;
        },
        &seen);
    EXPECT_EQ(seen.nDevices, 1);
    // Exactly one software device is offered: the RGB device, with neither hardware rasterization
    // nor hardware transform and lighting.
    EXPECT_FALSE(seen.dwDevCaps & (D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT));
    EXPECT_TRUE(IsSameGUID(seen.guid, IID_IDirect3DRGBDevice));

    std::vector<DDPIXELFORMAT> z;
    m_pD3D->EnumZBufferFormats(IID_IDirect3DRGBDevice,
                               [](DDPIXELFORMAT* pf, LPVOID pCtx) -> HRESULT {
                                   static_cast<std::vector<DDPIXELFORMAT>*>(pCtx)->push_back(*pf);
                                   return D3DENUMRET_OK;
                               },
                               &z);
    // Only one Z format is enumerated: a 16-bit buffer.
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].dwFlags, (DWORD)DDPF_ZBUFFER);
    EXPECT_EQ(z[0].dwZBufferBitDepth, 16u);

    D3DDEVICEDESC7 desc = {};
    m_pDev->GetCaps(&desc);
    EXPECT_EQ(desc.dpcTriCaps.dwTextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY), 0u);
    // SetDeviceExtraTextureCaps adds bits to what GetCaps reports. It is reset to 0 straight
    // after, so later tests see the default caps.
    SetDeviceExtraTextureCaps(D3DPTEXTURECAPS_SQUAREONLY);
    m_pDev->GetCaps(&desc);
    EXPECT_TRUE(desc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
    SetDeviceExtraTextureCaps(0);
    // desc still holds the caps read with SQUAREONLY added. The blend and render-depth checks
    // below do not depend on that bit.
    const DWORD dwBlend = D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_ONE |
                          D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_INVDESTCOLOR | D3DPBLENDCAPS_DESTCOLOR;
    EXPECT_EQ(desc.dpcTriCaps.dwSrcBlendCaps & dwBlend, dwBlend);
    EXPECT_EQ(desc.dwDeviceRenderBitDepth, (DWORD)DDBD_16);
}

// The device set-up keeps formats of 16 bits or more in enumeration order and takes, in three
// passes, the first with alpha whose alpha mask is not 0xF000 at the screen depth.
TEST_F(DeviceStateTest, TextureFormatsInOrderAndAlphaChoiceIsA1R5G5B5)
{
    std::vector<DDPIXELFORMAT> f;
    m_pDev->EnumTextureFormats(
        [](DDPIXELFORMAT* pf, LPVOID pCtx) -> HRESULT {
            static_cast<std::vector<DDPIXELFORMAT>*>(pCtx)->push_back(*pf);
            return D3DENUMRET_OK;
        },
        &f);
    ASSERT_EQ(f.size(), 5u);
    // Each row holds the bit count, then the alpha, red, green and blue masks, in enumeration
    // order.
    const DWORD masks[5][5] = {{16, 0, 0xF800, 0x07E0, 0x001F},
                               {16, 0, 0x7C00, 0x03E0, 0x001F},
                               {16, 0x8000, 0x7C00, 0x03E0, 0x001F},
                               {16, 0xF000, 0x0F00, 0x00F0, 0x000F},
                               {32, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF}};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(f[i].dwRGBBitCount, masks[i][0]);
        EXPECT_EQ(f[i].dwRGBAlphaBitMask, masks[i][1]);
        EXPECT_EQ(f[i].dwRBitMask, masks[i][2]);
        EXPECT_EQ(f[i].dwGBitMask, masks[i][3]);
        EXPECT_EQ(f[i].dwBBitMask, masks[i][4]);
        // DDPF_ALPHAPIXELS is set exactly when the alpha mask is nonzero.
        EXPECT_EQ((f[i].dwFlags & DDPF_ALPHAPIXELS) != 0, masks[i][1] != 0);
    }
    // Pass 0 needs alpha, a mask other than 0xF000 and 16 bits. Pass 1 drops the mask rule and
    // pass 2 drops the depth rule. Traced: formats 0 and 1 lack alpha, and format 2 has alpha
    // 0x8000 at 16 bits, so pass 0 picks index 2. Without format 2, pass 0 would find nothing,
    // because 3 has 0xF000 and 4 is 32 bits. Pass 1 would then take index 3.
    int nChosen = -1;
    for (int nPass = 0; nPass < 3 && nChosen < 0; nPass++) {
        for (int i = 0; i < 5 && nChosen < 0; i++) {
            const bool bAlpha = (f[i].dwFlags & DDPF_ALPHAPIXELS) != 0;
            const bool bMask = nPass > 0 || f[i].dwRGBAlphaBitMask != 0xF000;
            const bool bDepth = nPass > 1 || f[i].dwRGBBitCount == 16;
            if (bAlpha && bMask && bDepth) {
                nChosen = i;
            }
        }
    }
    EXPECT_EQ(nChosen, 2);
    // A texture in every offered format can be made and bound.
    for (const DDPIXELFORMAT& pf : f) {
        // Each format gets an 8x8 system-memory texture that is bound and drawn. Unbinding first
        // lets Release reach 0, since a bound texture is also held by the device.
        IDirectDrawSurface7* pTex = MakeSurface(m_pDD, 8, 8, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &pf);
        ASSERT_NE(pTex, nullptr);
        EXPECT_EQ(m_pDev->SetTexture(0, pTex), D3D_OK);
        EXPECT_EQ(DrawQuad(0, 0, 8, 8, 0.0f, 0xFFFFFFFF), D3D_OK);
        m_pDev->SetTexture(0, nullptr);
        EXPECT_EQ(pTex->Release(), 0u);
    }
}

TEST_F(DeviceStateTest, DeviceHoldsItsSurfacesUntilReleased)
{
    IDirectDrawSurface7* pTarget = nullptr;
    ASSERT_EQ(m_pDev->GetRenderTarget(&pTarget), D3D_OK);
    EXPECT_EQ(pTarget, m_pBack);
    void* pv = nullptr;
    // GetDDInterface and GetRenderTarget each add a reference, which is released straight after.
    pTarget->GetDDInterface(&pv);
    EXPECT_EQ(pv, m_pDD);
    static_cast<IDirectDraw7*>(pv)->Release();
    pTarget->Release();
    IDirectDrawSurface7* pTex = MakeSurface(m_pDD, 4, 4, DDSCAPS_TEXTURE);
    m_pDev->SetTexture(0, pTex);
    // A count of 1 after this Release means SetTexture took its own reference.
    EXPECT_EQ(pTex->Release(), 1u);  // the device keeps it
    IDirectDrawSurface7* pGot = nullptr;
    // GetTexture hands back the same surface with one more reference, released below.
    m_pDev->GetTexture(0, &pGot);
    EXPECT_EQ(pGot, pTex);
    pGot->Release();
    // Releasing in the holder's order (Z, device, Direct3D, back buffer, DirectDraw) frees all;
    // the sanitizer build checks there is no leak and no double free.
    EXPECT_EQ(m_pZ->Release(), 2u);  // attached to the back buffer, and held by the device
    // The member is cleared once its reference is dropped, so it no longer points at a released
    // surface.
    m_pZ = nullptr;
    // The texture's only remaining reference belonged to the device. That reference goes with the
    // device.
    EXPECT_EQ(m_pDev->Release(), 0u);  // drops the texture too
    m_pDev = nullptr;
}

TEST(D3DXTest, OrthoIsLeftHanded)
{
    D3DXMATRIX m;
    // With width 640, height 480, near 1 and far 1000: _11 = 2/640 and _22 = 2/480. _33 =
    // 1/(1000-1) is positive, which keeps it left-handed. _43 = 1/(1-1000).
    D3DXMatrixOrtho(&m, 640.0f, 480.0f, 1.0f, 1000.0f);
    EXPECT_EQ(m._11, 2.0f / 640.0f);
    EXPECT_EQ(m._22, 2.0f / 480.0f);
    EXPECT_EQ(m._33, 1.0f / 999.0f);
    EXPECT_EQ(m._43, 1.0f / -999.0f);
    EXPECT_EQ(m._44, 1.0f);
    EXPECT_EQ(m._34, 0.0f);
    EXPECT_EQ(m._41, 0.0f);
}

// Each entry is summed left to right, a[i][0] * b[0][j] first, as the replays recorded it: a large
// product cancelled by the next leaves the small one before them rounded away, which another order
// (pairs first, or the large ones first) would keep. The output may be either operand.
TEST(D3DXTest, MultiplySumsEachEntryInOrder)
{
    D3DXMATRIX a, b;
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            // a is the identity plus 0.25*(i-j) off the diagonal, and b grows linearly with its
            // index. Only the entries overwritten below matter for the cancellation check.
            a.m[i][j] = (i == j) ? 1.0f : 0.25f * (float)(i - j);
            b.m[i][j] = (float)(i * 4 + j) * 0.37f - 2.0f;
        }
    }
    // For got[3][2], row 3 of a is 0.75, 1, 1, 1 and column 2 of b is -1.26, 1e8, -1e8, 3.18.
    // Summed in order: -0.945 + 1e8 rounds to 1e8, because float spacing there is 8. Then 1e8 -
    // 1e8 gives 0, and 0 + 3.18 gives exactly b[3][2].
    b.m[1][2] = 1e8f;
    b.m[2][2] = -1e8f;
    a.m[3][1] = a.m[3][2] = 1.0f;
    D3DXMATRIX got;
    D3DXMatrixMultiply(&got, &a, &b);
    // ((0.75 * b02 + 1e8) - 1e8) + 1 * b32.
    EXPECT_EQ(got.m[3][2], b.m[3][2]);
    // EXPECT_EQ on floats demands the same rounding as this written-out left-to-right sum.
    EXPECT_EQ(got.m[0][0], a.m[0][0] * b.m[0][0] + a.m[0][1] * b.m[1][0] + a.m[0][2] * b.m[2][0] + a.m[0][3] * b.m[3][0]);
    D3DXMATRIX left = a, right = b;
    // The output aliases the first operand, then the second. Both must give the same bits, so no
    // input is overwritten while it is still read.
    D3DXMatrixMultiply(&left, &left, &b);
    D3DXMatrixMultiply(&right, &a, &right);
    EXPECT_EQ(std::memcmp(left.m, got.m, sizeof(got.m)), 0);
    EXPECT_EQ(std::memcmp(right.m, got.m, sizeof(got.m)), 0);
}

TEST(D3DXTest, ErrorNamesAndFileProbe)
{
    EXPECT_STREQ(DXGetErrorName(D3DERR_INVALIDVERTEXFORMAT), "D3DERR_INVALIDVERTEXFORMAT");
    EXPECT_STREQ(DXGetErrorName(DDERR_EXCLUSIVEMODEALREADYSET), "DDERR_EXCLUSIVEMODEALREADYSET");
    EXPECT_STREQ(DXGetErrorName(DDERR_INVALIDPARAMS), "DDERR_INVALIDPARAMS");
    EXPECT_STREQ(DXGetErrorName(MAKE_DDHRESULT(781)), "D3DRMERR_BADOBJECT");
    // An unknown code yields nullptr, not a placeholder string.
    EXPECT_EQ(DXGetErrorName((HRESULT)0x80001234), nullptr);
    char sz[16];
    EXPECT_EQ(D3DXGetErrorStringA(D3DERR_SCENE_IN_SCENE, sz, sizeof(sz)), S_OK);
    // A 16-byte buffer holds 15 characters plus the terminator.
    EXPECT_STREQ(sz, "D3DERR_SCENE_IN");  // cut to the buffer, always terminated
    // A null buffer with size 0 is refused with E_INVALIDARG, not S_OK.
    EXPECT_EQ(D3DXGetErrorStringA(0, nullptr, 0), E_INVALIDARG);
    IDirectXFile* pFile = nullptr;
    ASSERT_EQ(DirectXFileCreate(&pFile), S_OK);
    // The created object starts with one reference, so one Release frees it.
    EXPECT_EQ(pFile->Release(), 0u);
}

} // namespace
