/*
 * Runs one message window through its states. Create or CreateFromFile loads the picture and keeps
 * a clean copy of it. Open restores that copy and places the window off the left edge. Update then
 * drives a small state machine: the slide-in, the text typed segment by segment while the voice
 * plays, and the squeeze that ends in Close. Draw copies the picture, squeezed by the close scale.
 * Close sets the one flag that stops both Update and Draw.
 */
#include "engine/widget/MsgWin.h"

#include <cstring>

#include "engine/motion/AppTimer.h"
#include "engine/picture/DSurface.h"
#include "engine/sound/Sound.h"
#include "engine/picture/TextSprite.h"
#include "engine/widget/WidgetDraw.h"
#include "platform/gdi/Gdi.h"
#include "rvm/rvm_stl.h"

CMsgWin::CMsgWin()
{
    // The slide value is negative because SlideIn subtracts it from m_fX: a value of -30 moves the
    // window 30 pixels right per update.
    m_Slide.Set(-30.0f, 1.3f, -40.0f, -1.0f, 1);
    // The close scale starts at 1, the full height, and steps by -0.25. Only CloseAnim steps it.
    m_CloseScale.Set(1.0f, -0.25f, 0.15f, 2.0f, 1);
}

BOOL CMsgWin::TakePicture(IDirect3DDevice7* lpDevice, IDirectDrawSurface7* lpPicture, const MSGINFO& msg)
{
    if (!lpPicture) {
        return 0;
    }
    // The window takes ownership of the loaded surface, and Release frees it. Text is typed into
    // this surface itself, which is why a clean copy is kept.
    m_lpPicture = lpPicture;
    GetSurfaceSize(lpPicture, &m_nWidth, &m_nHeight);
    m_lpClean = CreateSurfaceCopyByDevice(lpDevice, lpPicture, nullptr, MEM_SYSTEM);
    if (!m_lpClean) {
        // Release frees the picture as well, so a failed copy leaves the window empty and closed.
        Release();
        return 0;
    }
    m_Msg = msg;
    return 1;
}

BOOL CMsgWin::Create(IDirect3DDevice7* lpDevice, const IMGKEY& key, const MSGINFO& msg)
{
    // Whatever the window held is dropped first, so a failed load leaves it empty rather than
    // keeping the old picture.
    Release();
    return TakePicture(lpDevice, LoadIndexSurface(lpDevice, key, MEM_SYSTEM), msg);
}

BOOL CMsgWin::CreateFromFile(IDirect3DDevice7* lpDevice, const char* pszPath, const MSGINFO& msg)
{
    Release();
    return TakePicture(lpDevice, LoadBitmapSurface(lpDevice, pszPath, MEM_SYSTEM), msg);
}

void CMsgWin::Release()
{
    // Closing first stops Update and Draw from using the surfaces that are released next.
    Close();
    SafeRelease(m_lpPicture);
    SafeRelease(m_lpClean);
}

void CMsgWin::Open()
{
    if (m_lpPicture && m_lpClean) {
        // Copying the clean picture back wipes the text that DrawSegment wrote for an earlier
        // message.
        BltOk(m_lpPicture, nullptr, m_lpClean, nullptr, DDBLT_WAIT, nullptr);
        SetColorKeyGreen(m_lpPicture);
    }
    // The window starts half its width left of the screen edge. For example, a 400-pixel window
    // starts at x -200.
    m_fX = (float)(-(m_nWidth / 2));
    m_fY = m_fTargetY;
    m_fZ = 0.0f;
    m_Slide.Restart();
    m_CloseScale.Restart();
    m_bClosed = 0;
    m_nState = STATE_SLIDE_IN;
}

void CMsgWin::Update()
{
    if (m_bClosed) {
        return;
    }
    switch (m_nState) {
    case STATE_SLIDE_IN:
        SlideIn();
        break;
    case STATE_CLOSING:
        CloseAnim();
        break;
    case STATE_TEXT:
        UpdateText();
        break;
    default:
        break;
    }
}

// Fast from the left edge, braking over the last 320 pixels.
void CMsgWin::SlideIn()
{
    // For example, with a target x of 320, braking starts once x passes 0, and the message starts
    // once x passes 320.
    m_fX -= m_Slide.fValue;
    if (m_fX > m_fTargetX - 320.0f) {
        m_Slide.Step();
    }
    if (m_fX > m_fTargetX) {
        StartMessage();
    }
}

void CMsgWin::StartMessage()
{
    if (!m_Msg.strVoice.empty()) {
        PlaySoundFile(m_Msg.strVoice.c_str());
    }
    m_Slide.fValue = 0.0f;
    m_nTextPos = 0;
    m_nTextX = 0;
    m_nTextY = 0;
    m_bWaiting = 0;
    m_bClosed = 0;
    // The window snaps to its target, so an overshoot from the last slide step never shows.
    m_fX = m_fTargetX;
    m_fY = m_fTargetY;
    m_fZ = m_fTargetZ;
    m_nState = STATE_TEXT;
}

void CMsgWin::StopVoice()
{
    if (!m_Msg.strVoice.empty()) {
        StopSoundFile(m_Msg.strVoice.c_str());
    }
}

bool CMsgWin::IsVoicePlaying() const
{
    return !m_Msg.strVoice.empty() && IsSoundFilePlaying(m_Msg.strVoice.c_str());
}

void CMsgWin::CloseAnim()
{
    m_CloseScale.Step();
    if (m_CloseScale.nReached) {
        Close();
    }
}

int CMsgWin::FindMark(const rvm::string& text, int nFrom, int nTo, char c)
{
    // The bound i + 1 < nTo keeps the mark's second byte inside the range. A lone backslash in the
    // last byte is never a mark.
    for (int i = nFrom; i + 1 < nTo; i++) {
        const BYTE b = (BYTE)text[i];
        if (b == '\\' && text[i + 1] == c) {
            return i;
        }
        // A two-byte character may end in 0x5C: its trail byte is never a mark.
        if (IsDBCSLeadByte(b)) {
            // The check uses the system ANSI code page. Skipping the trail byte keeps the scan
            // aligned on character starts.
            i++;
        }
    }
    return -1;
}

// The segment's lines into the picture; the text position of the next segment moves on from it.
void CMsgWin::DrawSegment(int nBegin, int nEnd)
{
    int nPiece = nBegin;
    for (;;) {
        const int nBreak = FindMark(m_Msg.strText, nPiece, nEnd, 'n');
        const int nPieceEnd = nBreak < 0 ? nEnd : nBreak;
        const int nLength = nPieceEnd - nPiece;
        if (nLength > 0 && m_lpPicture) {
            DrawSurfaceText(m_lpPicture, TEXT_LEFT + m_nTextX, TEXT_TOP + m_nTextY, m_Msg.strText.c_str() + nPiece,
                            TEXT_HEIGHT, 1, nLength);
        }
        if (nBreak < 0) {
            // The text advances by half the text height, 7 pixels, per byte. For example, 10 bytes
            // move the next segment 70 pixels right on the same line.
            m_nTextX += (int)((float)nLength * (float)TEXT_HEIGHT * 0.5f);
            return;
        }
        m_nTextY += LINE_STEP;
        m_nTextX = 0;
        // Adding 2 skips both bytes of the "\n" mark.
        nPiece = nBreak + 2;
    }
}

void CMsgWin::StartClosing()
{
    m_nState = STATE_CLOSING;
    m_CloseScale.Restart();
    // With the animation off, the window closes at once and the state stays STATE_CLOSING.
    if (!m_bAnimateClose) {
        Close();
    }
}

void CMsgWin::UpdateText()
{
    if (m_bWaiting) {
        // The unsigned subtraction stays correct across a timer wrap. The first call after
        // StartMessage does not wait, because m_bWaiting is 0.
        if (CAppTimer::GetElapsed(0) - m_dwTextStamp <= m_dwTextPeriod) {
            return;
        }
        m_bWaiting = 0;
    }
    const int nLength = (int)m_Msg.strText.size();
    const int nMark = FindMark(m_Msg.strText, m_nTextPos, nLength, 's');
    const int nEnd = nMark < 0 ? nLength : nMark;
    DrawSegment(m_nTextPos, nEnd);
    bool bClose = false;
    if (nMark < 0) {
        m_nTextPos = nLength;
        // After the last segment, a window without bCloseOnVoiceEnd stays open while the voice
        // plays. Later calls find no mark, draw an empty segment and check again every period
        // until the voice ends.
        bClose = !m_Msg.bCloseOnVoiceEnd && !IsVoicePlaying();
    } else {
        m_nTextPos = nMark + 2;
    }
    // With bCloseOnVoiceEnd set, the end of the voice closes the window even when segments remain.
    if (m_Msg.bCloseOnVoiceEnd && !IsVoicePlaying()) {
        bClose = true;
    }
    if (bClose) {
        StartClosing();
    }
    m_bWaiting = 1;
    m_dwTextStamp = CAppTimer::GetElapsed(0);
}

BOOL CMsgWin::Draw(IDirectDrawSurface7* lpSurface)
{
    if (m_bClosed || !m_lpPicture) {
        return 1;
    }
    // The height shrinks with the close scale, and the last argument marks the closing state.
    const int h = (int)(m_CloseScale.fValue * (float)m_nHeight);
    return BltCentred(lpSurface, m_lpPicture, m_fX, m_fY, m_nWidth, h, m_nWidth, m_nHeight,
                      m_nState == STATE_CLOSING);
}
