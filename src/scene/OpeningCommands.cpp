// The cut-scene player's commands, and the moves and special effects they start.
#include <cmath>

#include "engine/motion/AppTimer.h"
#include "engine/sound/BgmWave.h"
#include "engine/input/Config.h"
#include "engine/base/Log.h"
#include "engine/sound/PCMManagerTask.h"
#include "engine/sound/Sound.h"
#include "scene/Opening.h"
#include "rvm/rvm_stl.h"

namespace {

// Parameters a SPECIAL needs by kind, its kind included.
const size_t kSpecialParams[3] = {5, 7, 9};

int Int(const rvm::vector<rvm::string>& params, size_t i)
{
    // A missing parameter reads as 0 rather than failing, so callers that fetch through Int or
    // Float can take shorter parameter lists.
    return i < params.size() ? CScriptShot::ToInt(params[i]) : 0;
}

float Float(const rvm::vector<rvm::string>& params, size_t i)
{
    return i < params.size() ? CScriptShot::ToFloat(params[i]) : 0.0f;
}

// Whether a picture of w x h at (x, y) has gone past the screen's edge it is heading for.
bool HasLeft(float x, float y, int w, int h, float vx, float vy)
{
    // The bottom edge counts whatever the direction, while the left, right and top edges count
    // only when the velocity points at them. For example, a 64-wide picture at x = -64 moving left
    // gives -64 + 64 <= 0, so it has left.
    return y >= 481.0f || (vx < 0.0f && x + w <= 0.0f) || (vx > 0.0f && x >= 640.0f) || (vy < 0.0f && y + h <= 0.0f);
}

} // namespace

// ---- Moves ----------------------------------------------------------------------------------------

void GLIDEMOVE::Start(const rvm::string& name, int nStartX0, float fDistance0, float fSpeed, int bConstant)
{
    strName = name;
    nStartX = nStartX0;
    fX = static_cast<float>(nStartX0);
    fDistance = fDistance0;
    // A glide always goes to the right, whatever the sign of its speed; a picture at constant
    // speed keeps the direction its speed gives, so a band can drift either way.
    fSign = bConstant && fSpeed < 0.0f ? -1.0f : 1.0f;
    const float v = std::fabs(fSpeed);
    if (bConstant || fDistance <= 0.0f) {
        speed.Set(v, 0.0f, 0.0f, v, 0);
    } else {
        speed.Set(v, -v * v / (2.0f * fDistance), 0.0f, v, 1);
    }
    nSteps = 0;
    // A move with no distance or no speed starts already done, so StartMove does not set m_bMoving
    // for it.
    bDone = fDistance <= 0.0f || v <= 0.0f;
}

void GLIDEMOVE::Step(CScript& script)
{
    SCRIPTPICTURE* pPicture = script.FindPicture(strName);
    if (bDone || !pPicture) {
        bDone = 1;
        return;
    }
    const float fOld = fX;
    // The glide goes on only while it is short of its distance, still has speed, has not reached
    // its end, and has not used up OPENING_RUN_LIMIT steps.
    if (std::fabs(fX - static_cast<float>(nStartX)) < fDistance && speed.fValue > 0.0f && !speed.nReached &&
        ++nSteps <= OPENING_RUN_LIMIT) {
        fX += fSign * speed.fValue;
        pPicture->x = static_cast<int>(fX);
        speed.Step();
        // A speed too small to move the picture any more counts as rest.
        bDone = fX == fOld;
    } else {
        bDone = 1;
    }
    if (bDone) {
        // On finishing, the picture snaps to exactly start ± distance on the side it moved to. For
        // example, start 100 and distance 50 stopped at 149.6 becomes 150. A picture that never
        // moved stays at its start.
        const float fDir = fX > static_cast<float>(nStartX) ? 1.0f : (fX < static_cast<float>(nStartX) ? -1.0f : 0.0f);
        pPicture->x = nStartX + static_cast<int>(fDir * fDistance);
    }
}

void SWAYFALL::Start(CScript& script, const rvm::string& name, float a, float b, float c)
{
    const SCRIPTPICTURE* pPicture = script.FindPicture(name);
    strName = name;
    // The fall continues from the picture's current place. The horizontal speed starts at 0 with
    // acceleration -0.4, so the first sway is to the left. a bounds that speed, b is the starting
    // vertical speed and c its acceleration.
    fX = pPicture ? static_cast<float>(pPicture->x) : 0.0f;
    fY = pPicture ? static_cast<float>(pPicture->y) : 0.0f;
    fBound = std::fabs(a);
    fHs = 0.0f;
    fHa = -0.4f;
    bBounded = 1;
    nTurns = 0;
    fVs = b;
    fVa = c;
    nSteps = 0;
    bDone = !pPicture;
}

void SWAYFALL::Step(CScript& script)
{
    SCRIPTPICTURE* pPicture = script.FindPicture(strName);
    if (bDone || !pPicture) {
        bDone = 1;
        return;
    }
    // The position moves by the old speeds first, and the speeds change afterwards.
    fX += fHs;
    fY += fVs;
    pPicture->x = static_cast<int>(fX);
    pPicture->y = static_cast<int>(fY);
    fHs += fHa;
    // At the bound the horizontal speed is clamped and, for the first two hits only, its
    // acceleration reverses. For example, with bound 2 it runs 0 to -2, then climbs to +2, then
    // turns back.
    if (bBounded && (fHs <= -fBound || fHs >= fBound)) {
        fHs = fHs < 0.0f ? -fBound : fBound;
        if (nTurns < 2) {
            fHa = -fHa;
            nTurns++;
        }
    }
    // After its two turns the picture is let go as soon as it heads left.
    if (nTurns >= 2 && fHs < 0.0f) {
        bBounded = 0;
    }
    fVs += fVa;
    int w = 0, h = 0;
    pPicture->surface.GetSize(&w, &h);
    // The fall also ends after OPENING_RUN_LIMIT steps, so a picture that never leaves the screen
    // cannot keep it running.
    bDone = HasLeft(fX, fY, w, h, fHs, fVs) || ++nSteps >= OPENING_RUN_LIMIT;
}

void COpening::StartMove(const rvm::vector<rvm::string>& params)
{
    // params needs at least three entries: the name, the distance and the speed. A name that
    // matches no picture starts nothing.
    const SCRIPTPICTURE* pPicture = m_Script.FindPicture(params[0]);
    if (!pPicture) {
        return;
    }
    // A second move for the same name replaces its entry and starts again from where the picture
    // now stands.
    GLIDEMOVE& move = m_Moves[params[0]];
    move.Start(params[0], pPicture->x, CScriptShot::ToFloat(params[1]), CScriptShot::ToFloat(params[2]), 0);
    m_bMoving |= !move.bDone;
}

void COpening::UpdateMoves()
{
    if (!m_bMoving) {
        return;
    }
    int bAny = 0;
    // Finished moves stay in the map and return at once when stepped, until every move is done and
    // the map is cleared.
    for (auto& entry : m_Moves) {
        entry.second.Step(m_Script);
        bAny |= !entry.second.bDone;
    }
    if (!bAny) {
        m_Moves.clear();
        m_bMoving = 0;
    }
}

// ---- Special effects ------------------------------------------------------------------------------

void COpening::Special(CScript& script, const rvm::vector<rvm::string>& params)
{
    const int nKind = Int(params, 0);
    // kSpecialParams is indexed by kind, so the accepted kinds must fall within its three entries,
    // and each kind needs exactly its count.
    if (params.empty() || nKind < SPECIAL_SWAY || nKind > SPECIAL_THREE || params.size() != kSpecialParams[nKind]) {
        ReportScriptError(&script.GetReports(), "ERROR 35 : SPECIALのパラメータが不正です [%s(%d個)]\n",
                          params.empty() ? "" : params[0].c_str(), static_cast<int>(params.size()));
        script.TellUser();
        return;
    }
    m_nSpecial = nKind;
    // Setting the count to zero drops any glides left over from an earlier special.
    m_nSpecialMoves = 0;
    if (nKind == SPECIAL_SWAY) {
        m_Sway.Start(script, params[1], Float(params, 2), Float(params, 3), Float(params, 4));
        return;
    }
    // Kind 1: two glides (name, speed, distance). Kind 2: the first picture runs at its constant
    // speed for the limit's distance, then two glides no longer than the limit.
    size_t i = 1;
    const bool bThree = nKind == SPECIAL_THREE;
    if (bThree) {
        const POINT at = script.GetPicturePos(params[1]);
        // Kind 2 takes nine parameters: kind, name and speed, then two triples at 3 and 6. Kind 1
        // takes seven, with its triples at 1 and 4.
        m_SpecialMoves[m_nSpecialMoves++].Start(params[1], at.x, SPECIAL_LIMIT, Float(params, 2), 1);
        i = 3;
    }
    for (; i + 2 < params.size() && m_nSpecialMoves < 3; i += 3) {
        const POINT at = script.GetPicturePos(params[i]);
        float fDistance = Float(params, i + 2);
        if (bThree && fDistance > SPECIAL_LIMIT) {
            fDistance = SPECIAL_LIMIT;
        }
        m_SpecialMoves[m_nSpecialMoves++].Start(params[i], at.x, fDistance, Float(params, i + 1), 0);
    }
}

void COpening::UpdateSpecial()
{
    // A sway is stepped on its own. The glides are stepped only for the other kinds.
    if (m_nSpecial == SPECIAL_SWAY) {
        m_Sway.Step(m_Script);
        if (m_Sway.bDone) {
            m_nSpecial = SPECIAL_IDLE;
        }
        return;
    }
    if (m_nSpecial == SPECIAL_IDLE) {
        return;
    }
    int bAny = 0;
    for (int i = 0; i < m_nSpecialMoves; i++) {
        m_SpecialMoves[i].Step(m_Script);
        bAny |= !m_SpecialMoves[i].bDone;
    }
    if (!bAny) {
        m_nSpecial = SPECIAL_IDLE;
    }
}

// ---- Commands -------------------------------------------------------------------------------------

void COpening::Execute(const SCRIPTCMD& cmd)
{
    DebugPrintf("DEBUG_TRACE #CMD %d,%s", cmd.nTime, CScriptShot::GetCommandName(cmd.nId));
    const rvm::vector<rvm::string>& p = cmd.params;
    // The voice, music, hide, move and fade-in commands read p[0] directly, so each of them needs
    // at least one parameter.
    switch (cmd.nId) {
    case SCRIPT_VOICE:
        // Fast-forward skips voices and quakes, but music, pictures and fades still take effect so
        // that the scene's state stays right.
        if (!m_bFastForward) {
            PlayVoice(p[0]);
        }
        break;
    case SCRIPT_BGM_PLAY:
        PlayMusic(p[0]);
        break;
    case SCRIPT_BGM_STOP:
        g_BgmWave.FadeOut();
        break;
    case SCRIPT_IMAGE_BACK:
    case SCRIPT_IMAGE_CHAR:
        ShowPicture(p, cmd.nId == SCRIPT_IMAGE_BACK);
        break;
    case SCRIPT_IMAGE_HIDE:
        m_Script.SetPictureVisible(p[0], 0);
        m_MsgWin.SetPanelDirty();
        break;
    case SCRIPT_IMAGE_MOVX:
        StartMove(p);
        break;
    case SCRIPT_MSG:
        ShowMessage(cmd);
        break;
    case SCRIPT_QUAKE:
        if (!m_bFastForward) {
            StartQuake();
        }
        break;
    case SCRIPT_BLACK_OUT:
        StartFade(CFadePlane::KIND_OUT_BLACK);
        break;
    case SCRIPT_WHITE_OUT:
        StartFade(CFadePlane::KIND_OUT_WHITE);
        break;
    case SCRIPT_BLACK_IN:
    case SCRIPT_WHITE_IN:
        StartFade(cmd.nId == SCRIPT_BLACK_IN ? CFadePlane::KIND_IN_BLACK : CFadePlane::KIND_IN_WHITE);
        // A fade-in with a non-empty name also shows that picture as a background at z 0.
        if (!p[0].empty()) {
            ShowPicture(p, 1);
        }
        break;
    case SCRIPT_SPECIAL:
        Special(m_Script, p);
        break;
    default:
        break;
    }
}

// IMAGE_BACK, IMAGE_CHAR and the fades in: name, x, y and for a character its z.
void COpening::ShowPicture(const rvm::vector<rvm::string>& params, int bBack)
{
    // Backgrounds always sit at z 0. A character without a fourth parameter gets z 0 through Int.
    const int z = bBack ? 0 : Int(params, 3);
    m_Script.SetPicturePos(params[0], Int(params, 1), Int(params, 2), z);
    m_Script.SetPictureVisible(params[0], 1);
    m_MsgWin.SetPanelDirty();
}

void COpening::ShowMessage(const SCRIPTCMD& cmd)
{
    m_MsgWin.SetPanelDirty();
    // Any fade still running is finished before the text appears, bounded by OPENING_RUN_LIMIT
    // steps, and a running quake is stopped.
    for (int i = 0; i < OPENING_RUN_LIMIT && !m_Fader.IsDone(); i++) {
        UpdateFade();
    }
    m_bQuake = 0;
    // The message is found by a key made from the shot, the command's time and its twin value.
    const rvm::string key = CScript::MessageKey(m_Script.GetShot(), cmd.nTime, cmd.nTwin);
    m_MsgWin.SetMessage(m_Script.FindMessage(key));
    m_MsgWin.SetPosition(Int(cmd.params, 0), Int(cmd.params, 1));
    m_MsgWin.Open();
    if (m_bFastForward) {
        m_MsgWin.ShowWholeText();
    }
}

void COpening::StartFade(int nKind)
{
    m_Fader.SetKind(nKind);
    m_Fader.Start();
    // In fast-forward the fade runs to its end at once, so later commands see it finished.
    for (int i = 0; m_bFastForward && i < OPENING_RUN_LIMIT && !m_Fader.IsDone(); i++) {
        UpdateFade();
    }
}

void COpening::StartQuake()
{
    m_nQuakeIndex = 0;
    m_bQuake = 1;
    // The tick taken here is the start that the quake's later timing measures from.
    m_dwQuakeTick = CAppTimer::GetElapsed(0);
}

void COpening::PlayVoice(const rvm::string& name)
{
    SCRIPTVOICE* pVoice = m_Script.FindVoice(name);
    // When there is no such voice or the sound is off, nothing plays.
    if (!pVoice || !g_bSoundOn) {
        return;
    }
    pVoice->lpBuffer->SetVolume(g_Config.ScaleVolume(pVoice->lVolume));
    RestartSoundBuffer(pVoice->lpBuffer);
}

rvm::string COpening::GetMusicPack(const rvm::string& folder)
{
    rvm::string pack = folder;
    // A trailing backslash is dropped, so a folder "Op\" gives "Op.dat".
    if (!pack.empty() && pack.back() == '\\') {
        pack.pop_back();
    }
    return pack + ".dat";
}

// From the script's folder, or from the pack named after it.
void COpening::PlayMusic(const rvm::string& name)
{
    if (g_BgmWave.Open(GetMusicPack(m_strFolder).c_str(), (m_strFolder + name).c_str(), 0)) {
        g_BgmWave.Play(1);
    } else {
        // When the music cannot be opened, the current music fades out instead of playing on.
        g_BgmWave.FadeOut();
    }
}
