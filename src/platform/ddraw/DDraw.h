// The DirectDraw 7 subset the game draws its 2D pictures with, served by plain-memory software
// surfaces. Declared from the documented meaning of each name; constant values are the documented
// ones wherever the game's code or data depends on them.
#pragma once
#include <cstdint>

#include "platform/win/WinTypes.h"

// REFIID, REFGUID and REFCLSID pass identities by const reference, so IsSameGUID and the
// QueryInterface checks compare the caller's GUID bytes in place without copying them.
typedef const GUID& REFIID;
typedef const GUID& REFGUID;
typedef const GUID& REFCLSID;
// HDC and HMONITOR are distinct incomplete pointer types, so one kind of handle cannot be passed
// where the other is expected; an HDC returned by a surface's GetDC points at a DDSURFACEDC
// record.
typedef struct HDC__* HDC;
typedef struct HMONITOR__* HMONITOR;
// HANDLE appears here only as the event argument of IDirectDrawSurface7::Lock.
typedef void* HANDLE;

// ---- Result codes ---------------------------------------------------------------------------------
#define MAKE_DDHRESULT(code) ((HRESULT)(0x88760000u | (DWORD)(code)))

// DD_OK and DD_FALSE reuse the general success codes, and the next four names reuse general
// failure codes, so FAILED() and SUCCEEDED() treat them like any other HRESULT.
#define DD_OK S_OK
#define DD_FALSE S_FALSE
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_UNSUPPORTED E_NOTIMPL
// Written as a literal general COM code rather than built with MAKE_DDHRESULT; the DirectDraw
// object and the clipper return it from QueryInterface for an identity they do not serve.
#define DDERR_NOINTERFACE ((HRESULT)0x80004002)
// Each code from here down to DDERR_DEVICEDOESNTOWNSURFACE is MAKE_DDHRESULT of a decimal number
// below 0x10000, which ORs it into the low word of 0x88760000; for example this one is 0x88760000
// | 5 = 0x88760005. The top bit of that base is set, so FAILED() is true for all of them.
#define DDERR_ALREADYINITIALIZED MAKE_DDHRESULT(5)
#define DDERR_CANNOTATTACHSURFACE MAKE_DDHRESULT(10)
#define DDERR_CANNOTDETACHSURFACE MAKE_DDHRESULT(20)
#define DDERR_CURRENTLYNOTAVAIL MAKE_DDHRESULT(40)
#define DDERR_EXCEPTION MAKE_DDHRESULT(55)
#define DDERR_HEIGHTALIGN MAKE_DDHRESULT(90)
#define DDERR_INCOMPATIBLEPRIMARY MAKE_DDHRESULT(95)
#define DDERR_INVALIDCAPS MAKE_DDHRESULT(100)
#define DDERR_INVALIDCLIPLIST MAKE_DDHRESULT(110)
// CDirectDraw::SetDisplayMode returns this for any depth other than 16, or for a width or height
// of 0 or above 4096.
#define DDERR_INVALIDMODE MAKE_DDHRESULT(120)
#define DDERR_INVALIDOBJECT MAKE_DDHRESULT(130)
#define DDERR_INVALIDPIXELFORMAT MAKE_DDHRESULT(145)
#define DDERR_INVALIDRECT MAKE_DDHRESULT(150)
#define DDERR_LOCKEDSURFACES MAKE_DDHRESULT(160)
#define DDERR_NO3D MAKE_DDHRESULT(170)
#define DDERR_NOALPHAHW MAKE_DDHRESULT(180)
#define DDERR_NOCLIPLIST MAKE_DDHRESULT(205)
#define DDERR_NOCOLORCONVHW MAKE_DDHRESULT(210)
#define DDERR_NOCOOPERATIVELEVELSET MAKE_DDHRESULT(212)
#define DDERR_NOCOLORKEY MAKE_DDHRESULT(215)
#define DDERR_NOCOLORKEYHW MAKE_DDHRESULT(220)
#define DDERR_NODIRECTDRAWSUPPORT MAKE_DDHRESULT(222)
// CDirectDraw::SetDisplayMode returns this until SetCooperativeLevel has stored flags that include
// DDSCL_EXCLUSIVE.
#define DDERR_NOEXCLUSIVEMODE MAKE_DDHRESULT(225)
#define DDERR_NOFLIPHW MAKE_DDHRESULT(230)
#define DDERR_NOGDI MAKE_DDHRESULT(240)
#define DDERR_NOMIRRORHW MAKE_DDHRESULT(250)
#define DDERR_NOTFOUND MAKE_DDHRESULT(255)
#define DDERR_NOOVERLAYHW MAKE_DDHRESULT(260)
#define DDERR_NORASTEROPHW MAKE_DDHRESULT(280)
#define DDERR_NOROTATIONHW MAKE_DDHRESULT(290)
#define DDERR_NOSTRETCHHW MAKE_DDHRESULT(310)
#define DDERR_NOTEXTUREHW MAKE_DDHRESULT(330)
#define DDERR_NOVSYNCHW MAKE_DDHRESULT(335)
#define DDERR_NOZBUFFERHW MAKE_DDHRESULT(340)
#define DDERR_OUTOFCAPS MAKE_DDHRESULT(360)
#define DDERR_OUTOFVIDEOMEMORY MAKE_DDHRESULT(380)
#define DDERR_PALETTEBUSY MAKE_DDHRESULT(387)
#define DDERR_COLORKEYNOTSET MAKE_DDHRESULT(400)
#define DDERR_SURFACEALREADYATTACHED MAKE_DDHRESULT(410)
#define DDERR_SURFACEALREADYDEPENDENT MAKE_DDHRESULT(420)
#define DDERR_SURFACEBUSY MAKE_DDHRESULT(430)
#define DDERR_CANTLOCKSURFACE MAKE_DDHRESULT(435)
#define DDERR_SURFACEISOBSCURED MAKE_DDHRESULT(440)
#define DDERR_SURFACELOST MAKE_DDHRESULT(450)
#define DDERR_SURFACENOTATTACHED MAKE_DDHRESULT(460)
#define DDERR_TOOBIGHEIGHT MAKE_DDHRESULT(470)
#define DDERR_TOOBIGSIZE MAKE_DDHRESULT(480)
#define DDERR_TOOBIGWIDTH MAKE_DDHRESULT(490)
#define DDERR_UNSUPPORTEDFORMAT MAKE_DDHRESULT(510)
#define DDERR_UNSUPPORTEDMASK MAKE_DDHRESULT(520)
#define DDERR_VERTICALBLANKINPROGRESS MAKE_DDHRESULT(537)
#define DDERR_WASSTILLDRAWING MAKE_DDHRESULT(540)
#define DDERR_XALIGN MAKE_DDHRESULT(560)
#define DDERR_INVALIDDIRECTDRAWGUID MAKE_DDHRESULT(561)
#define DDERR_DIRECTDRAWALREADYCREATED MAKE_DDHRESULT(562)
#define DDERR_NODIRECTDRAWHW MAKE_DDHRESULT(563)
// CDirectDraw::CreateSurface returns this when a primary is already recorded, and also when
// another thread records one between its first check and its own store.
#define DDERR_PRIMARYSURFACEALREADYEXISTS MAKE_DDHRESULT(564)
#define DDERR_NOEMULATION MAKE_DDHRESULT(565)
#define DDERR_REGIONTOOSMALL MAKE_DDHRESULT(566)
#define DDERR_CLIPPERISUSINGHWND MAKE_DDHRESULT(567)
#define DDERR_NOCLIPPERATTACHED MAKE_DDHRESULT(568)
#define DDERR_NOHWND MAKE_DDHRESULT(569)
#define DDERR_HWNDSUBCLASSED MAKE_DDHRESULT(570)
#define DDERR_HWNDALREADYSET MAKE_DDHRESULT(571)
#define DDERR_NOPALETTEATTACHED MAKE_DDHRESULT(572)
#define DDERR_NOPALETTEHW MAKE_DDHRESULT(573)
#define DDERR_BLTFASTCANTCLIP MAKE_DDHRESULT(574)
#define DDERR_NOBLTHW MAKE_DDHRESULT(575)
#define DDERR_NODDROPSHW MAKE_DDHRESULT(576)
#define DDERR_OVERLAYNOTVISIBLE MAKE_DDHRESULT(577)
#define DDERR_NOOVERLAYDEST MAKE_DDHRESULT(578)
#define DDERR_INVALIDPOSITION MAKE_DDHRESULT(579)
#define DDERR_NOTAOVERLAYSURFACE MAKE_DDHRESULT(580)
#define DDERR_EXCLUSIVEMODEALREADYSET MAKE_DDHRESULT(581)
#define DDERR_NOTFLIPPABLE MAKE_DDHRESULT(582)
// CDirectDraw::DuplicateSurface returns this when asked to copy the primary surface.
#define DDERR_CANTDUPLICATE MAKE_DDHRESULT(583)
#define DDERR_NOTLOCKED MAKE_DDHRESULT(584)
#define DDERR_CANTCREATEDC MAKE_DDHRESULT(585)
#define DDERR_NODC MAKE_DDHRESULT(586)
#define DDERR_WRONGMODE MAKE_DDHRESULT(587)
#define DDERR_IMPLICITLYCREATED MAKE_DDHRESULT(588)
#define DDERR_NOTPALETTIZED MAKE_DDHRESULT(589)
#define DDERR_UNSUPPORTEDMODE MAKE_DDHRESULT(590)
#define DDERR_NOMIPMAPHW MAKE_DDHRESULT(591)
#define DDERR_INVALIDSURFACETYPE MAKE_DDHRESULT(592)
#define DDERR_NOOPTIMIZEHW MAKE_DDHRESULT(600)
#define DDERR_NOTLOADED MAKE_DDHRESULT(601)
#define DDERR_NOFOCUSWINDOW MAKE_DDHRESULT(602)
#define DDERR_DCALREADYCREATED MAKE_DDHRESULT(620)
#define DDERR_NONONLOCALVIDMEM MAKE_DDHRESULT(630)
#define DDERR_CANTPAGELOCK MAKE_DDHRESULT(640)
#define DDERR_CANTPAGEUNLOCK MAKE_DDHRESULT(660)
#define DDERR_NOTPAGELOCKED MAKE_DDHRESULT(680)
#define DDERR_MOREDATA MAKE_DDHRESULT(690)
#define DDERR_EXPIRED MAKE_DDHRESULT(691)
#define DDERR_TESTFINISHED MAKE_DDHRESULT(692)
#define DDERR_NEWMODE MAKE_DDHRESULT(693)
#define DDERR_D3DNOTINITIALIZED MAKE_DDHRESULT(694)
#define DDERR_VIDEONOTACTIVE MAKE_DDHRESULT(695)
#define DDERR_NOMONITORINFORMATION MAKE_DDHRESULT(696)
#define DDERR_NODRIVERSUPPORT MAKE_DDHRESULT(697)
#define DDERR_DEVICEDOESNTOWNSURFACE MAKE_DDHRESULT(699)
// Another literal code outside the MAKE_DDHRESULT family; its top bit is set, so it still counts
// as a failure.
#define DDERR_NOTINITIALIZED ((HRESULT)0x800401F0)

// ---- Surface description flags ------------------------------------------------------------------
#define DDSD_CAPS 0x00000001
// These bits go in DDSURFACEDESC2::dwFlags and mark which members of the description hold
// meaningful values. CDirectDraw::CreateSurface reads ddsCaps only when DDSD_CAPS is set, and
// DuplicateSurface rewrites the copied flags to caps, width, height and pixel format.
#define DDSD_HEIGHT 0x00000002
#define DDSD_WIDTH 0x00000004
#define DDSD_PITCH 0x00000008
#define DDSD_BACKBUFFERCOUNT 0x00000020
#define DDSD_ZBUFFERBITDEPTH 0x00000040
#define DDSD_ALPHABITDEPTH 0x00000080
// Marks lpSurface as valid, the member through which a locked surface's pixel memory is reached.
#define DDSD_LPSURFACE 0x00000800
#define DDSD_PIXELFORMAT 0x00001000
#define DDSD_CKDESTOVERLAY 0x00002000
#define DDSD_CKDESTBLT 0x00004000
#define DDSD_CKSRCOVERLAY 0x00008000
#define DDSD_CKSRCBLT 0x00010000
#define DDSD_MIPMAPCOUNT 0x00020000
#define DDSD_REFRESHRATE 0x00040000
// DDSD_LINEARSIZE selects dwLinearSize, and DDSD_PITCH selects lPitch, from the union the two
// members share.
#define DDSD_LINEARSIZE 0x00080000
#define DDSD_TEXTURESTAGE 0x00100000
#define DDSD_ALL 0x00FFF9EE

// These bits go in DDSCAPS::dwCaps and DDSCAPS2::dwCaps. A description with DDSCAPS_PRIMARYSURFACE
// set under DDSD_CAPS is treated as the one primary surface, and a second such request fails.
#define DDSCAPS_ALPHA 0x00000002
#define DDSCAPS_BACKBUFFER 0x00000004
#define DDSCAPS_COMPLEX 0x00000008
#define DDSCAPS_FLIP 0x00000010
#define DDSCAPS_FRONTBUFFER 0x00000020
#define DDSCAPS_OFFSCREENPLAIN 0x00000040
#define DDSCAPS_OVERLAY 0x00000080
#define DDSCAPS_PALETTE 0x00000100
#define DDSCAPS_PRIMARYSURFACE 0x00000200
#define DDSCAPS_SYSTEMMEMORY 0x00000800
#define DDSCAPS_TEXTURE 0x00001000
#define DDSCAPS_3DDEVICE 0x00002000
#define DDSCAPS_VIDEOMEMORY 0x00004000
#define DDSCAPS_VISIBLE 0x00008000
#define DDSCAPS_WRITEONLY 0x00010000
#define DDSCAPS_ZBUFFER 0x00020000
#define DDSCAPS_OWNDC 0x00040000
#define DDSCAPS_MIPMAP 0x00400000
#define DDSCAPS_ALLOCONLOAD 0x04000000
#define DDSCAPS_LOCALVIDMEM 0x10000000
#define DDSCAPS_NONLOCALVIDMEM 0x20000000

// These bits belong in DDSCAPS2::dwCaps2, a word separate from the DDSCAPS bits, so a numeric
// value here can mean something different from the same value in dwCaps.
#define DDSCAPS2_HINTDYNAMIC 0x00000004
#define DDSCAPS2_HINTSTATIC 0x00000008
#define DDSCAPS2_TEXTUREMANAGE 0x00000010
#define DDSCAPS2_OPAQUE 0x00000080
#define DDSCAPS2_HINTANTIALIASING 0x00000100
#define DDSCAPS2_D3DTEXTUREMANAGE 0x00020000

// ---- Pixel format flags and bit depths ----------------------------------------------------------
#define DDPF_ALPHAPIXELS 0x00000001
// These bits go in DDPIXELFORMAT::dwFlags and decide which reading of each union in DDPIXELFORMAT
// applies. For example, with DDPF_RGB the first union is dwRGBBitCount and the next three are the
// red, green and blue masks.
#define DDPF_ALPHA 0x00000002
#define DDPF_FOURCC 0x00000004
#define DDPF_PALETTEINDEXED4 0x00000008
#define DDPF_PALETTEINDEXEDTO8 0x00000010
#define DDPF_PALETTEINDEXED8 0x00000020
#define DDPF_RGB 0x00000040
#define DDPF_COMPRESSED 0x00000080
#define DDPF_RGBTOYUV 0x00000100
#define DDPF_YUV 0x00000200
#define DDPF_ZBUFFER 0x00000400
#define DDPF_PALETTEINDEXED1 0x00000800
#define DDPF_PALETTEINDEXED2 0x00001000
#define DDPF_ZPIXELS 0x00002000
#define DDPF_STENCILBUFFER 0x00004000
#define DDPF_ALPHAPREMULT 0x00008000
#define DDPF_LUMINANCE 0x00020000
#define DDPF_BUMPLUMINANCE 0x00040000
#define DDPF_BUMPDUDV 0x00080000

// Each depth is a single bit, with greater depths on lower bits, so a set of supported depths is
// an OR of these. FillCaps reports only DDBD_16 in dwZBufferBitDepths.
#define DDBD_1 0x00004000
#define DDBD_2 0x00002000
#define DDBD_4 0x00001000
#define DDBD_8 0x00000800
#define DDBD_16 0x00000400
#define DDBD_24 0x00000200
#define DDBD_32 0x00000100

// ---- Blit flags ---------------------------------------------------------------------------------
#define DDBLT_ASYNC 0x00000200
// These bits go in the dwFlags of IDirectDrawSurface7::Blt. DDBLT_COLORFILL takes its colour from
// DDBLTFX::dwFillColor. The KEYSRC and KEYDEST flags use the surfaces' own keys, while their
// OVERRIDE forms use the keys carried in DDBLTFX.
#define DDBLT_COLORFILL 0x00000400
#define DDBLT_DDFX 0x00000800
#define DDBLT_DDROPS 0x00001000
#define DDBLT_KEYDEST 0x00002000
#define DDBLT_KEYDESTOVERRIDE 0x00004000
#define DDBLT_KEYSRC 0x00008000
#define DDBLT_KEYSRCOVERRIDE 0x00010000
#define DDBLT_ROP 0x00020000
#define DDBLT_ROTATIONANGLE 0x00040000
#define DDBLT_ZBUFFER 0x00080000
// DDBLT_WAIT and DDBLT_DONOTWAIT are opposite requests, and they sit in the high byte apart from
// the operation bits.
#define DDBLT_WAIT 0x01000000
#define DDBLT_DEPTHFILL 0x02000000
#define DDBLT_DONOTWAIT 0x08000000

// These are the values for BltFast's dwTrans. DDBLTFAST_NOCOLORKEY is zero, so passing no flags
// asks for a plain copy with no key.
#define DDBLTFAST_NOCOLORKEY 0x00000000
#define DDBLTFAST_SRCCOLORKEY 0x00000001
#define DDBLTFAST_DESTCOLORKEY 0x00000002
#define DDBLTFAST_WAIT 0x00000010
#define DDBLTFAST_DONOTWAIT 0x00000020

// These bits go in DDBLTFX::dwDDFX and are read when DDBLT_DDFX is set. FillCaps advertises
// left-right mirroring but not up-down mirroring.
#define DDBLTFX_ARITHSTRETCHY 0x00000001
#define DDBLTFX_MIRRORLEFTRIGHT 0x00000002
#define DDBLTFX_MIRRORUPDOWN 0x00000004
#define DDBLTFX_NOTEARING 0x00000008
#define DDBLTFX_ROTATE180 0x00000010

// These flags tell SetColorKey and GetColorKey which of a surface's keys is meant.
// DuplicateSurface passes DDCKEY_SRCBLT to carry the source blit key over to the copy.
// DDCKEY_COLORSPACE marks a key whose low and high values form a range.
#define DDCKEY_COLORSPACE 0x00000001
#define DDCKEY_DESTBLT 0x00000002
#define DDCKEY_DESTOVERLAY 0x00000004
#define DDCKEY_SRCBLT 0x00000008
#define DDCKEY_SRCOVERLAY 0x00000010

// These are the dwFlags of IDirectDrawSurface7::Lock. DDLOCK_SURFACEMEMORYPTR is zero, so passing
// no flags keeps its meaning: the returned description's lpSurface points at the pixels.
#define DDLOCK_SURFACEMEMORYPTR 0x00000000
#define DDLOCK_WAIT 0x00000001
#define DDLOCK_EVENT 0x00000002
#define DDLOCK_READONLY 0x00000010
#define DDLOCK_WRITEONLY 0x00000020
#define DDLOCK_NOSYSLOCK 0x00000800
#define DDLOCK_DONOTWAIT 0x00004000

// ---- Cooperative levels, capabilities, enumeration ----------------------------------------------
#define DDSCL_FULLSCREEN 0x00000001
// SetCooperativeLevel accepts exactly two shapes: DDSCL_FULLSCREEN together with DDSCL_EXCLUSIVE,
// or DDSCL_NORMAL with neither of them; other bits pass through unchecked. For example, 0x11 (full
// screen plus exclusive) and 0x08 (normal) are accepted, 0x10 alone fails because exclusive is set
// without full screen, and 0x19 fails because normal is mixed with full screen.
#define DDSCL_ALLOWREBOOT 0x00000002
#define DDSCL_NOWINDOWCHANGES 0x00000004
#define DDSCL_NORMAL 0x00000008
#define DDSCL_EXCLUSIVE 0x00000010
#define DDSCL_ALLOWMODEX 0x00000040
#define DDSCL_MULTITHREADED 0x00000400
#define DDSCL_FPUSETUP 0x00000800
#define DDSCL_FPUPRESERVE 0x00001000

// These bits go in DDCAPS::dwCaps. FillCaps reports blitting, stretching, colour keys, colour
// fills, clipping and system-memory blits together with DDCAPS_NOHARDWARE, and it leaves
// DDCAPS_3D, DDCAPS_OVERLAY, DDCAPS_ALPHA and DDCAPS_GDI clear.
#define DDCAPS_3D 0x00000001
#define DDCAPS_BLT 0x00000040
#define DDCAPS_BLTQUEUE 0x00000080
#define DDCAPS_BLTFOURCC 0x00000100
#define DDCAPS_BLTSTRETCH 0x00000200
#define DDCAPS_GDI 0x00000400
#define DDCAPS_OVERLAY 0x00000800
#define DDCAPS_COLORKEY 0x00400000
#define DDCAPS_ALPHA 0x00800000
#define DDCAPS_NOHARDWARE 0x02000000
#define DDCAPS_BLTCOLORFILL 0x04000000
#define DDCAPS_BLTDEPTHFILL 0x10000000
#define DDCAPS_CANCLIP 0x20000000
#define DDCAPS_CANCLIPSTRETCHED 0x40000000
#define DDCAPS_CANBLTSYSMEM 0x80000000

// Each of these three bits belongs to a different DDCAPS word: the first goes in dwCKeyCaps and
// the other two go in dwFXCaps. FillCaps sets exactly these bits in those words.
#define DDCKEYCAPS_SRCBLT 0x00000200
#define DDFXCAPS_BLTMIRRORLEFTRIGHT 0x00000010
#define DDFXCAPS_BLTSTRETCHX 0x00200000
#define DDFXCAPS_BLTSTRETCHY 0x02000000

// These are the dwFlags of DirectDrawEnumerateExA, which ignores them and reports its one device
// whatever is asked.
#define DDENUM_ATTACHEDSECONDARYDEVICES 0x00000001
#define DDENUM_DETACHEDSECONDARYDEVICES 0x00000002
#define DDENUM_NONDISPLAYDEVICES 0x00000004

// An enumeration callback returns one of these values. DirectDrawEnumerateExA calls the callback
// once and does not examine what it returns.
#define DDENUMRET_CANCEL 0
#define DDENUMRET_OK 1

// This is a flag for GetDeviceIdentifier; CDirectDraw::GetDeviceIdentifier ignores its flags and
// fills the same record either way.
#define DDGDI_GETHOSTIDENTIFIER 0x00000001

// ---- Records ------------------------------------------------------------------------------------
struct DDCOLORKEY {
    // A key covers the colour values from low to high; for a single colour, both members are
    // equal.
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};
typedef DDCOLORKEY* LPDDCOLORKEY;

// A single caps word. DDCAPS keeps one as ddsOldCaps, and FillCaps copies ddsCaps.dwCaps into it
// so the two views agree.
struct DDSCAPS {
    DWORD dwCaps;
};

// dwCaps takes DDSCAPS bits and dwCaps2 takes DDSCAPS2 bits; this header defines no flags for
// dwCaps3 or dwCaps4.
struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};
typedef DDSCAPS2* LPDDSCAPS2;

// Each union is one DWORD with several names. dwFlags decides which name applies, and the five
// slots hold a bit count followed by four masks.
struct DDPIXELFORMAT {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    union {
        DWORD dwRGBBitCount;
        DWORD dwYUVBitCount;
        DWORD dwZBufferBitDepth;
        DWORD dwAlphaBitDepth;
        DWORD dwLuminanceBitCount;
        DWORD dwBumpBitCount;
    };
    union {
        DWORD dwRBitMask;
        DWORD dwYBitMask;
        DWORD dwStencilBitDepth;
        DWORD dwLuminanceBitMask;
        DWORD dwBumpDuBitMask;
    };
    union {
        DWORD dwGBitMask;
        DWORD dwUBitMask;
        DWORD dwZBitMask;
        DWORD dwBumpDvBitMask;
    };
    union {
        DWORD dwBBitMask;
        DWORD dwVBitMask;
        DWORD dwStencilBitMask;
        DWORD dwBumpLuminanceBitMask;
    };
    union {
        DWORD dwRGBAlphaBitMask;
        DWORD dwYUVAlphaBitMask;
        DWORD dwLuminanceAlphaBitMask;
        DWORD dwRGBZBitMask;
        DWORD dwYUVZBitMask;
    };
};
typedef DDPIXELFORMAT* LPDDPIXELFORMAT;

// The caller sets dwSize before passing the record in. DuplicateSurface sets it before calling
// GetSurfaceDesc, and GetDisplayMode zeroes the whole record and then writes dwSize itself.
struct DDSURFACEDESC2 {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    // lPitch is the signed byte distance from one row to the next and shares storage with
    // dwLinearSize. DuplicateSurface steps each surface by its own pitch, so a pitch wider than a
    // row's pixel bytes is handled.
    union {
        LONG lPitch;
        DWORD dwLinearSize;
    };
    // dwBackBufferCount is meaningful only under DDSD_BACKBUFFERCOUNT.
    union {
        DWORD dwBackBufferCount;
        DWORD dwDepth;
    };
    // GetDisplayMode fills dwRefreshRate with 60 and sets DDSD_REFRESHRATE to mark it.
    union {
        DWORD dwMipMapCount;
        DWORD dwRefreshRate;
        DWORD dwSrcVBHandle;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    // The pixel memory pointer, meaningful under DDSD_LPSURFACE.
    LPVOID lpSurface;
    union {
        DDCOLORKEY ddckCKDestOverlay;
        DWORD dwEmptyFaceColor;
    };
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    // ddpfPixelFormat shares storage with dwFVF; only DDSD_PIXELFORMAT makes it a pixel format.
    union {
        DDPIXELFORMAT ddpfPixelFormat;
        DWORD dwFVF;
    };
    // CDirectDraw::CreateSurface reads ddsCaps only when dwFlags includes DDSD_CAPS; without that
    // flag, even a primary bit here is not acted on.
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
};
typedef DDSURFACEDESC2* LPDDSURFACEDESC2;

class IDirectDrawSurface7;

// Which members are read depends on the Blt flags: DDBLT_COLORFILL uses dwFillColor, DDBLT_DDFX
// uses dwDDFX, and the two key-override flags use the keys at the end.
struct DDBLTFX {
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwDDROP;
    DWORD dwRotationAngle;
    DWORD dwZBufferOpCode;
    DWORD dwZBufferLow;
    DWORD dwZBufferHigh;
    DWORD dwZBufferBaseDest;
    DWORD dwZDestConstBitDepth;
    DWORD dwZDestConst;
    DWORD dwZSrcConstBitDepth;
    DWORD dwZSrcConst;
    DWORD dwAlphaEdgeBlendBitDepth;
    DWORD dwAlphaEdgeBlend;
    DWORD dwReserved;
    DWORD dwAlphaDestConstBitDepth;
    DWORD dwAlphaDestConst;
    DWORD dwAlphaSrcConstBitDepth;
    DWORD dwAlphaSrcConst;
    // Colour fills, depth fills and raw pixel fills all share this one word.
    union {
        DWORD dwFillColor;
        DWORD dwFillDepth;
        DWORD dwFillPixel;
    };
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};
typedef DDBLTFX* LPDDBLTFX;

// The documented capability record, cut after the members the game reads (the blit, colour key
// and effect capabilities, the video memory figures and the surface capabilities).
struct DDCAPS {
    // FillCaps keeps a non-zero dwSize from the caller and substitutes sizeof(DDCAPS) when it is
    // zero. It then clears exactly sizeof(DDCAPS) bytes whatever dwSize says.
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCKeyCaps;
    DWORD dwFXCaps;
    DWORD dwFXAlphaCaps;
    DWORD dwPalCaps;
    DWORD dwSVCaps;
    DWORD dwAlphaBltConstBitDepths;
    DWORD dwAlphaBltPixelBitDepths;
    DWORD dwAlphaBltSurfaceBitDepths;
    DWORD dwAlphaOverlayConstBitDepths;
    DWORD dwAlphaOverlayPixelBitDepths;
    DWORD dwAlphaOverlaySurfaceBitDepths;
    DWORD dwZBufferBitDepths;
    // FillCaps sets both figures to kVideoMemoryBytes, so the free amount reported always equals
    // the total.
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
    DWORD dwMaxVisibleOverlays;
    DWORD dwCurrVisibleOverlays;
    DWORD dwNumFourCCCodes;
    DWORD dwAlignBoundarySrc;
    DWORD dwAlignSizeSrc;
    DWORD dwAlignBoundaryDest;
    DWORD dwAlignSizeDest;
    DWORD dwAlignStrideAlign;
    // Eight 32-bit words give 256 bits, one per raster operation code; FillCaps leaves all of them
    // zero.
    DWORD dwRops[8];
    DDSCAPS ddsOldCaps;
    DDSCAPS2 ddsCaps;
};
typedef DDCAPS* LPDDCAPS;

// The driver version as the documented 64-bit record splits it.
struct DDDRIVERVERSION {
    // GetDeviceIdentifier writes LowPart as 0 and HighPart as 0x00010000.
    DWORD LowPart;
    LONG HighPart;
};

#define MAX_DDDEVICEID_STRING 512

struct DDDEVICEIDENTIFIER2 {
    // Each string holds up to 511 characters plus a terminator. GetDeviceIdentifier copies short
    // constant names into these buffers after zeroing them.
    char szDriver[MAX_DDDEVICEID_STRING];
    char szDescription[MAX_DDDEVICEID_STRING];
    DDDRIVERVERSION liDriverVersion;
    // GetDeviceIdentifier leaves these IDs, the revision, the device GUID and dwWHQLLevel at zero
    // after its memset.
    DWORD dwVendorId;
    DWORD dwDeviceId;
    DWORD dwSubSysId;
    DWORD dwRevision;
    GUID guidDeviceIdentifier;
    DWORD dwWHQLLevel;
};
typedef DDDEVICEIDENTIFIER2* LPDDDEVICEIDENTIFIER2;

// ---- Interfaces ---------------------------------------------------------------------------------
class IUnknown {
public:
    // The DirectDraw object clears *ppvObj before any failure after its null check, and the
    // clipper clears it whenever it is non-null, so a failed query leaves a null pointer rather
    // than a stale one.
    virtual HRESULT QueryInterface(REFIID riid, LPVOID* ppvObj) = 0;
    // AddRef and Release return the new count. The implementations in DirectDraw.cpp delete the
    // object when Release reaches zero, so a pointer must not be used after its last Release.
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // With a protected destructor, code outside derived classes cannot delete through an interface
    // pointer, and lifetime must go through Release.
    virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

// Kept API: GetHWnd, the real interface's surface; nothing of the game's calls it.
class IDirectDrawClipper : public IUnknown {
public:
    // CDDClipper's SetHWnd stores the window and ignores dwFlags, and GetHWnd returns whatever was
    // stored last.
    virtual HRESULT SetHWnd(DWORD dwFlags, HWND hWnd) = 0;
    virtual HRESULT GetHWnd(HWND* phWnd) = 0;
};
typedef IDirectDrawClipper* LPDIRECTDRAWCLIPPER;

// Kept API: GetAttachedSurface, DeleteAttachedSurface, BltFast, GetClipper and GetColorKey, the real
// interface's surface; nothing of the game's calls them.
class IDirectDrawSurface7 : public IUnknown {
public:
    virtual HRESULT AddAttachedSurface(IDirectDrawSurface7* lpSurface) = 0;
    virtual HRESULT DeleteAttachedSurface(DWORD dwFlags, IDirectDrawSurface7* lpSurface) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS2* lpCaps, IDirectDrawSurface7** lplpSurface) = 0;
    virtual HRESULT Blt(RECT* lpDestRect, IDirectDrawSurface7* lpSrc, RECT* lpSrcRect, DWORD dwFlags,
                        DDBLTFX* lpFx) = 0;
    virtual HRESULT BltFast(DWORD dwX, DWORD dwY, IDirectDrawSurface7* lpSrc, RECT* lpSrcRect, DWORD dwTrans) = 0;
    virtual HRESULT GetCaps(DDSCAPS2* lpCaps) = 0;
    virtual HRESULT GetClipper(IDirectDrawClipper** lplpClipper) = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* lpClipper) = 0;
    virtual HRESULT GetColorKey(DWORD dwFlags, DDCOLORKEY* lpKey) = 0;
    virtual HRESULT SetColorKey(DWORD dwFlags, DDCOLORKEY* lpKey) = 0;
    // GetDC hands out an HDC that points at a DDSURFACEDC record, and DDGetSurfaceDC converts it
    // back. Each GetDC is paired with a ReleaseDC.
    virtual HRESULT GetDC(HDC* phDC) = 0;
    virtual HRESULT ReleaseDC(HDC hDC) = 0;
    virtual HRESULT GetPixelFormat(DDPIXELFORMAT* lpFormat) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* lpDesc) = 0;
    // Lock fills lpDesc with the pixel pointer and pitch, which are used until the matching
    // Unlock.
    virtual HRESULT Lock(RECT* lpRect, DDSURFACEDESC2* lpDesc, DWORD dwFlags, HANDLE hEvent) = 0;
    virtual HRESULT Unlock(RECT* lpRect) = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT GetDDInterface(LPVOID* lplpDD) = 0;
};
typedef IDirectDrawSurface7* LPDIRECTDRAWSURFACE7;

// Kept API: GetDisplayMode and RestoreDisplayMode, the real interface's surface; nothing of the game's calls
// them. The display mode is never changed (see CWindowInfo).
class IDirectDraw7 : public IUnknown {
public:
    // Aggregation is refused: a non-null pOuter makes CreateClipper, CreateSurface and
    // DirectDrawCreateEx fail with DDERR_INVALIDPARAMS.
    virtual HRESULT CreateClipper(DWORD dwFlags, IDirectDrawClipper** lplpClipper, IUnknown* pOuter) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC2* lpDesc, IDirectDrawSurface7** lplpSurface, IUnknown* pOuter) = 0;
    virtual HRESULT DuplicateSurface(IDirectDrawSurface7* lpSrc, IDirectDrawSurface7** lplpDup) = 0;
    virtual HRESULT FlipToGDISurface() = 0;
    // Either pointer may be null but not both, and both records that are given receive the same
    // capabilities.
    virtual HRESULT GetCaps(DDCAPS* lpDriverCaps, DDCAPS* lpHELCaps) = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC2* lpDesc) = 0;
    // Besides validating the flags, this sets the host window's full-screen state to match
    // DDSCL_FULLSCREEN.
    virtual HRESULT SetCooperativeLevel(HWND hWnd, DWORD dwFlags) = 0;
    // Only the width and height are kept, and only for GetDisplayMode to report; the refresh rate
    // and flags are ignored.
    virtual HRESULT SetDisplayMode(DWORD dwWidth, DWORD dwHeight, DWORD dwBpp, DWORD dwRefreshRate, DWORD dwFlags) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    // The caps argument is ignored, and null output pointers are skipped.
    virtual HRESULT GetAvailableVidMem(DDSCAPS2* lpCaps, DWORD* lpdwTotal, DWORD* lpdwFree) = 0;
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDeviceIdentifier(DDDEVICEIDENTIFIER2* lpId, DWORD dwFlags) = 0;
};
typedef IDirectDraw7* LPDIRECTDRAW7;

// DirectDrawEnumerateExA calls this with a null lpGuid and a null hMonitor, and the name buffers
// it passes are writable copies.
typedef BOOL (*LPDDENUMCALLBACKEXA)(GUID* lpGuid, LPSTR lpDriverDescription, LPSTR lpDriverName, LPVOID lpContext,
                                    HMONITOR hMonitor);

// ---- Interface identities -----------------------------------------------------------------------
extern const GUID IID_IDirectDraw7;
// These identities are defined in DirectDraw.cpp and compared byte by byte through IsSameGUID.
extern const GUID IID_IDirectDrawSurface7;

// Equality of two interface or device identities.
bool IsSameGUID(const GUID& a, const GUID& b);

// ---- Entry points -------------------------------------------------------------------------------
// Our stand-in has one display device, the software one (no 3D hardware): the callback sees it once,
// with a null GUID, description "Primary Display Driver" and driver name "display".
HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA lpCallback, LPVOID lpContext, DWORD dwFlags);
// lpGuid null (or any GUID: there is one device); riid must be IID_IDirectDraw7.
HRESULT DirectDrawCreateEx(GUID* lpGuid, LPVOID* lplpDD, REFIID riid, IUnknown* pOuter);

// ---- Surface device contexts --------------------------------------------------------------------
// A device context handed out by IDirectDrawSurface7::GetDC is a pointer to this record: the GDI
// stand-in draws into the surface's pixels through it. It stays valid until ReleaseDC.
#define DDSURFACEDC_MAGIC 0x43445344u  // "DSDC"
// dwMagic is the first member, so DDGetSurfaceDC can test it before trusting the rest of the
// record. lpBits, lPitch, the size and ddpf describe the pixel memory that the GDI code writes
// through this handle.
struct DDSURFACEDC {
    // Holds DDSURFACEDC_MAGIC while the record is live; a handle whose first DWORD differs is not
    // treated as a surface's.
    DWORD dwMagic;
    IDirectDrawSurface7* lpSurface;
    // These are the same pixel address and row stride that Lock reports, with lPitch counting
    // bytes per row.
    void* lpBits;
    LONG lPitch;
    DWORD dwWidth;
    DWORD dwHeight;
    // Tells the GDI code how to encode colours into lpBits.
    DDPIXELFORMAT ddpf;
};
// The surface record behind a device context, or null when hDC is not a surface's.
DDSURFACEDC* DDGetSurfaceDC(HDC hDC);
