/*
 * Renders a THEME into a stereo 16-bit wave that either loops or ends with its tail. Scores are
 * expanded and tokenised, chord symbols parsed, and each PART's notes laid on a CGrid of swung
 * steps, section by section of the form. Each distinct note (pitch, held length, velocity) is
 * synthesised once, by its instrument's RECIPE or by its drum, then mixed into left, right and a
 * reverb send with a constant-power pan and a per-note jitter. The send runs through a
 * comb-and-all-pass room. The tail is then folded over the start or trimmed, and the result is
 * normalised, peak-limited and written as PCM.
 */
#include "MusicEngine.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include "SoundKit.h"

using namespace synth;

namespace {

// ln 2 / 12, one semitone as a step in natural-log frequency, used by Bend.
const double kLn2Over12 = 0.69314718055994530942 / 12;
const double kTwoPi = 6.28318530717958647692;
// Extra frames past the loop so releases and the room can ring out; RenderTheme folds them back or
// trims them at the end.
const double kTailSeconds = 2.5;

// ---- Scores -------------------------------------------------------------------------------------

// "(...)N" written out N times; '|' dropped.
std::string Expand(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        // Works left to right and expands a group's body recursively before repeating it. Each
        // copy is padded with spaces so it never joins a neighbouring word, and a missing or zero
        // count writes the group once. Example: "(C4 E4)2|G4" becomes " C4 E4  C4 E4  G4".
        if (s[i] == '(') {
            int nDepth = 1;
            size_t j = i + 1;
            // Scans to the matching ')'; j ends one past it, so the group's body is s[i+1 .. j-2].
            while (j < s.size() && nDepth > 0) {
                nDepth += s[j] == '(' ? 1 : (s[j] == ')' ? -1 : 0);
                j++;
            }
            std::string inner = Expand(s.substr(i + 1, j - i - 2));
            int n = 0;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') n = n * 10 + (s[j++] - '0');
            for (int k = 0; k < (n > 0 ? n : 1); ++k) out += " " + inner + " ";
            i = j;
        } else {
            out += s[i] == '|' ? ' ' : s[i];
            i++;
        }
    }
    return out;
}

// One score word: body is its text before any ':', '!' or apostrophe, nSteps its length in grid
// steps, and fVel 0.8 by default, 1.0 after '!' and 0.55 after an apostrophe.
struct TOKEN {
    std::string body;
    int nSteps;
    double fVel;
};

std::vector<TOKEN> Tokenise(const char* pszScore) {
    std::vector<TOKEN> tokens;
    std::string s = Expand(pszScore ? pszScore : "");
    // Length is sticky: a ":N" sets it for its own word and every later word until the next ":N",
    // while velocity marks apply to their own word only. Example: "C4:2 D4 E4:1!" gives lengths 2,
    // 2, 1 and velocities 0.8, 0.8, 1.0.
    int nSteps = 1;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') i++;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') j++;
        // Only trailing spaces were left.
        if (j == i) break;
        std::string word = s.substr(i, j - i);
        i = j;
        TOKEN t{"", 0, 0.8};
        size_t k = word.find_first_of(":!'");
        t.body = word.substr(0, k);
        while (k < word.size()) {
            if (word[k] == ':') {
                // atoi reads the digits after ':'. The scan then jumps to the next velocity mark,
                // or stops if there is none.
                nSteps = std::atoi(word.c_str() + k + 1);
                k = word.find_first_of("!'", k);
                if (k == std::string::npos) break;
            } else {
                t.fVel = word[k] == '!' ? 1.0 : 0.55;
                k++;
            }
        }
        // A length of zero or less, or a non-numeric ":x", counts as one step, so no token has a
        // zero length.
        t.nSteps = nSteps > 0 ? nSteps : 1;
        tokens.push_back(t);
    }
    return tokens;
}

// Pitch class of a letter and its sharps and flats at s[*pPos]; -1 when there is no letter.
int PitchClassAt(const std::string& s, size_t* pPos) {
    // Semitones above C of the letters A to G, so A is 9, B is 11 and C is 0.
    static const int kClasses[7] = {9, 11, 0, 2, 4, 5, 7};
    size_t i = *pPos;
    if (i >= s.size() || s[i] < 'A' || s[i] > 'G') return -1;
    int pc = kClasses[s[i] - 'A'];
    // Each '#' adds one and each lowercase 'b' takes one away, and the result wraps into 0..11, so
    // "Bb" is 10 and "Cb" is 11.
    for (i++; i < s.size() && (s[i] == '#' || s[i] == 'b'); i++) pc += s[i] == '#' ? 1 : -1;
    *pPos = i;
    return (pc + 12) % 12;
}

// MIDI note of "C#4" and the like; -1 for anything else.
int NoteOf(const std::string& s) {
    size_t i = 0;
    int pc = PitchClassAt(s, &i);
    // A digit must follow the accidentals, so bare letters and negative octaves like "C-1" give
    // -1.
    if (pc < 0 || i >= s.size() || s[i] < '0' || s[i] > '9') return -1;
    int nOctave = std::atoi(s.c_str() + i);
    // B#3 is C4 and Cb4 is B3: the letter's octave counts.
    int nLetter = s[0] == 'C' && pc == 11 ? -1 : (s[0] == 'B' && pc == 0 ? 1 : 0);
    // The count starts at octave -1, so C4 = 12·5 + 0 = 60. B#3 gives 12·(3+1+1) + 0 = 60 and Cb4
    // gives 12·(4+1-1) + 11 = 59.
    return 12 * (nOctave + 1 + nLetter) + pc;
}

// nRoot and nBass differ only for a slash chord. Empty intervals mean no chord (a word without a
// letter, or an unlisted quality), which bass, arpeggio, chord and pad parts treat as silence.
// nStart and nSteps place the chord within one cycle of the progression.
struct CHORD {
    int nRoot = 0, nBass = 0;  // pitch classes
    std::vector<int> intervals;
    int nStart = 0, nSteps = 0;
};

struct QUALITY {
    const char* pszName;
    std::vector<int> intervals;
};

// Intervals are in semitones above the root. A quality is matched by the exact text after the root
// and its accidentals, so "Cm7" takes "m7" and an unlisted spelling leaves the chord empty.
const QUALITY kQualities[] = {
    {"", {0, 4, 7}},         {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},     {"m7", {0, 3, 7, 10}},
    {"maj7", {0, 4, 7, 11}}, {"dim", {0, 3, 6}},       {"dim7", {0, 3, 6, 9}},   {"m7b5", {0, 3, 6, 10}},
    {"aug", {0, 4, 8}},      {"sus4", {0, 5, 7}},      {"sus2", {0, 2, 7}},      {"5", {0, 7}},
    {"add9", {0, 4, 7, 14}}, {"m9", {0, 3, 7, 10, 14}}, {"6", {0, 4, 7, 9}},     {"m6", {0, 3, 7, 9}},
    {"mmaj7", {0, 3, 7, 11}},
};

std::vector<CHORD> ParseChords(const char* pszChords) {
    std::vector<CHORD> chords;
    int nStep = 0;
    // Each token becomes one chord that starts where the previous one ended. With sticky lengths,
    // "C:4 Am F G" is a 16-step cycle with chords at steps 0, 4, 8 and 12.
    for (const TOKEN& t : Tokenise(pszChords)) {
        CHORD c;
        c.nStart = nStep;
        c.nSteps = t.nSteps;
        nStep += t.nSteps;
        size_t i = 0;
        int pc = PitchClassAt(t.body, &i);
        if (pc >= 0) {
            size_t nSlash = t.body.find('/');
            // The quality runs from after the root's accidentals up to a '/' or to the end.
            // "Am7/G" gives root 9, quality "m7" and bass 7.
            std::string quality = t.body.substr(i, nSlash == std::string::npos ? std::string::npos : nSlash - i);
            for (const QUALITY& q : kQualities)
                if (quality == q.pszName) c.intervals = q.intervals;
            c.nRoot = c.nBass = pc;
            if (nSlash != std::string::npos) {
                size_t j = nSlash + 1;
                int nBass = PitchClassAt(t.body, &j);
                if (nBass >= 0) c.nBass = nBass;
            }
        }
        chords.push_back(c);
    }
    return chords;
}

// The highest note of the pitch class at or below the note.
int AtOrBelow(int nPitchClass, int nNote) { return nNote - ((nNote - nPitchClass) % 12 + 12) % 12; }

// The chord's tones each put in the octave from six below the centre, lowest first.
std::vector<int> Voicing(const CHORD& c, int nCentre) {
    std::vector<int> notes;
    for (int iv : c.intervals) {
        // Each tone is put at or below nCentre + 5, that is among the twelve notes nCentre-6 ..
        // nCentre+5. C major with centre 60 gives C 60, E 64 and G at or below 65, which is 55,
        // sorted as {55, 60, 64}.
        int n = AtOrBelow((c.nRoot + iv) % 12, nCentre + 5);
        // Intervals an octave apart, such as 14 and 2, land on the same note and are kept once.
        if (std::find(notes.begin(), notes.end(), n) == notes.end()) notes.push_back(n);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// Semitones above the chord's root of a bass degree; false when the token is none.
bool DegreeOf(const std::string& d, const CHORD& c, int* pnSemis) {
    // The chord's own third, fifth or seventh is looked up, so "3" follows minor, sus2 and sus4
    // chords and "5" follows diminished and augmented ones. With no tone in range, the major third
    // (4), perfect fifth (7) or minor seventh (10) is used. In m7b5, "5" gives 6.
    auto tone = [&c](int nLow, int nHigh, int nDefault) {
        for (int iv : c.intervals)
            if (iv >= nLow && iv <= nHigh) return iv;
        return nDefault;
    };
    struct NAMED {
        const char* psz;
        int n;
    };
    static const NAMED kFixed[] = {{"1", 0}, {"2", 2}, {"4", 5}, {"6", 9}, {"8", 12}, {"9", 14}, {"b2", 1},
                                   {"b3", 3}, {"#4", 6}, {"b5", 6}, {"b6", 8}, {"b7", 10}};
    // All other degrees are fixed semitone counts, whatever the chord.
    for (const NAMED& f : kFixed)
        if (d == f.psz) {
            *pnSemis = f.n;
            return true;
        }
    if (d == "3") *pnSemis = tone(2, 5, 4);
    else if (d == "5") *pnSemis = tone(6, 8, 7);
    else if (d == "7") *pnSemis = tone(9, 11, 10);
    else return false;
    return true;
}

// ---- Events -------------------------------------------------------------------------------------

struct NOTEEV {
    int64_t nStart;  // frame (in a note's own sound: where it starts in it)
    int64_t nHeld;   // frames
    double fNote;    // MIDI
    double fVel;     // as the score gives it: the instruments' timbre may follow it
    double fJitter;  // a little life on top, loudness only
};

int BarsOf(const THEME& t) {
    // Without a form the theme's own nBars counts; with a form, only the sections' bars count.
    int nBars = t.form.empty() ? t.nBars : 0;
    for (const SECTION& section : t.form) nBars += section.nBars;
    return nBars;
}

class CGrid {
public:
    // m_fStep is the frames per step. At 120 bpm and 4 steps a beat, each step is 60/480 = 0.125 s
    // worth of frames.
    explicit CGrid(const THEME& t)
        : m_fStep(kRate * 60.0 / (t.fBpm * t.nStepsPerBeat)), m_fSwing(t.fSwing),
          m_nSteps(BarsOf(t) * t.nBeatsPerBar * t.nStepsPerBeat) {}
    int64_t Frame(int nStep) const {
        // Swing delays every odd step by fSwing of a step. With fSwing 0.2, step 1 starts at 1.2
        // steps and step 2 is back on 2.0. The result is rounded to the nearest frame.
        double f = (nStep + (nStep % 2 ? m_fSwing : 0.0)) * m_fStep;
        return static_cast<int64_t>(f + 0.5);
    }
    int Steps() const { return m_nSteps; }

private:
    double m_fStep, m_fSwing;
    int m_nSteps;
};

const CHORD& ChordAt(const std::vector<CHORD>& chords, int nStep) {
    static const CHORD kNone;
    if (chords.empty()) return kNone;
    // The progression repeats: the step is taken modulo the cycle, which ends where the last chord
    // does. A 16-step progression under a 64-step section plays four times. Every chord has at
    // least one step, so a non-empty list never gives a zero cycle.
    int nCycle = chords.back().nStart + chords.back().nSteps;
    int s = nStep % nCycle;
    for (const CHORD& c : chords)
        if (s >= c.nStart && s < c.nStart + c.nSteps) return c;
    return chords.back();
}

// A little life in the velocities, the same on every run.
double Humanise(uint32_t nSeed) {
    // An integer hash of the seed, so the same event count and step give the same factor on every
    // render.
    nSeed = nSeed * 2654435761u + 0x9E3779B9u;
    nSeed ^= nSeed >> 15;
    // nSeed % 1001 is 0..1000, mapped to -1..1, so the factor lies between 0.94 and 1.06.
    return 1.0 + 0.06 * (static_cast<double>(nSeed % 1001) / 500.0 - 1.0);
}

void AddNote(const CGrid& grid, const PART& p, int nStep, int nSteps, double fNote, double fVel,
             std::vector<NOTEEV>& out) {
    // The held length is fGate of the frames the steps span, and at least one frame. Under swing,
    // odd and even steps span different frame counts. The jitter seed mixes the number of events
    // so far with the step, so repeated steps still differ.
    int64_t a = grid.Frame(nStep), b = grid.Frame(nStep + nSteps);
    int64_t nHeld = static_cast<int64_t>((b - a) * p.fGate);
    out.push_back({a, nHeld > 1 ? nHeld : 1, fNote, fVel, Humanise(static_cast<uint32_t>(out.size() * 31 + nStep))});
}

// A part's notes in one section, from step nFrom of the piece for nSteps, its score and the
// section's chords counted from there.
void SectionEvents(const CGrid& grid, const PART& p, const std::vector<CHORD>& chords, int nFrom, int nSteps,
                   std::vector<NOTEEV>& events) {
    const int nEnd = nFrom + nSteps;
    if (p.kind == PK_PAD) {
        for (int s = nFrom; !chords.empty() && s < nEnd;) {
            const CHORD& c = ChordAt(chords, s - nFrom);
            // nLeft is the steps from here to the end of the current chord within its cycle. With
            // chords "C:4 F:4" and position 2, it is 4 - 2 = 2, so the pad holds C for two steps
            // and then jumps to F.
            int nLeft = c.nStart + c.nSteps - (s - nFrom) % (chords.back().nStart + chords.back().nSteps);
            for (int n : Voicing(c, p.nCentre)) AddNote(grid, p, s, nLeft, n, 0.8, events);
            // Moves on by at least one step even if nLeft is not positive, so the loop always
            // advances.
            s += nLeft > 0 ? nLeft : 1;
        }
        return;
    }
    if (p.kind == PK_DRUM) {
        std::string hits;
        // Drum scores are one character a step with spaces removed, repeating over the section:
        // 'X' is 1.0, 'x' 0.75, 'o' 0.4, and any other character is a rest. Drum notes carry note
        // 0, and the part's nSound picks the drum.
        for (char ch : Expand(p.pszScore))
            if (ch != ' ') hits += ch;
        for (int s = nFrom; !hits.empty() && s < nEnd; s++) {
            char ch = hits[(s - nFrom) % hits.size()];
            double v = ch == 'X' ? 1.0 : (ch == 'x' ? 0.75 : (ch == 'o' ? 0.4 : 0.0));
            if (v > 0) AddNote(grid, p, s, 1, 0, v, events);
        }
        return;
    }
    std::vector<TOKEN> tokens = Tokenise(p.pszScore);
    if (tokens.empty()) return;
    // Tokens cycle until the section ends. Each note lasts its token's nSteps, so the last one may
    // hold past the section's end. s advances for rests and unmatched words too.
    for (int s = nFrom, i = 0; s < nEnd; i = (i + 1) % static_cast<int>(tokens.size())) {
        const TOKEN& t = tokens[i];
        // Chords are counted from the section's own start, so every section begins on its first
        // chord.
        const CHORD& c = ChordAt(chords, s - nFrom);
        std::vector<int> notes;
        // Line parts play absolute note names; any other word is a rest.
        if (p.kind == PK_LINE) {
            int n = NoteOf(t.body);
            if (n >= 0) notes.push_back(n);
        } else if (p.kind == PK_BASS && !c.intervals.empty()) {
            std::string d = t.body;
            int nOctave = 0, nSemis = 0;
            // Each leading '-' or '+' moves the degree an octave down or up, so "-5" is the fifth
            // an octave lower.
            while (!d.empty() && (d[0] == '-' || d[0] == '+')) {
                nOctave += d[0] == '-' ? -12 : 12;
                d.erase(0, 1);
            }
            // Degrees count from the root at or below the centre, but "1" takes the slash bass.
            // For "C/E" with centre 48, "1" gives E at 40 and "5" gives 48 + 7 = 55. A literal
            // note name such as "E2" is played as written, without the octave marks.
            int nRoot = AtOrBelow(c.nRoot, p.nCentre);
            if (d == "1") notes.push_back(AtOrBelow(c.nBass, p.nCentre) + nOctave);
            else if (DegreeOf(d, c, &nSemis)) notes.push_back(nRoot + nSemis + nOctave);
            else if (NoteOf(d) >= 0) notes.push_back(NoteOf(d));
        } else if (p.kind == PK_ARP && !c.intervals.empty() && t.body != ".") {
            std::vector<int> v = Voicing(c, p.nCentre);
            // The word's number indexes the voicing and climbs an octave each time it wraps. With
            // three tones, 4 gives the second tone plus 12.
            int k = std::atoi(t.body.c_str());
            notes.push_back(v[k % v.size()] + 12 * (k / static_cast<int>(v.size())));
        } else if (p.kind == PK_CHORD && !c.intervals.empty() && t.body != ".") {
            notes = Voicing(c, p.nCentre);
            // The velocity is 1.0 for "X", 0.5 for "o", and the token's own otherwise. The notes
            // are then cleared so the shared loop below does not add them a second time.
            double v = t.body == "X" ? 1.0 : (t.body == "o" ? 0.5 : t.fVel);
            for (int n : notes) AddNote(grid, p, s, t.nSteps, n, v, events);
            notes.clear();
        }
        for (int n : notes) AddNote(grid, p, s, t.nSteps, n, t.fVel, events);
        s += t.nSteps;
    }
}

std::vector<NOTEEV> Events(const THEME& theme, const PART& p) {
    CGrid grid(theme);
    std::vector<NOTEEV> events;
    // Without a form, the whole piece is one section over theme.pszChords.
    if (theme.form.empty()) {
        SectionEvents(grid, p, ParseChords(theme.pszChords), 0, grid.Steps(), events);
    } else {
        const int nStepsPerBar = theme.nBeatsPerBar * theme.nStepsPerBeat;
        int nFrom = 0;
        for (size_t k = 0; k < theme.form.size(); ++k) {
            const SECTION& section = theme.form[k];
            // nIn is a bit mask of form sections, with bit k for section k, and 0 plays every
            // section; nIn = 5 plays sections 0 and 2. Skipped sections still advance nFrom, so
            // later sections keep their place in time.
            if (p.nIn == 0 || (p.nIn >> k & 1))
                SectionEvents(grid, p, ParseChords(section.pszChords), nFrom, section.nBars * nStepsPerBar, events);
            nFrom += section.nBars * nStepsPerBar;
        }
    }
    // Transposition shifts only pitched parts; a drum's note field stays 0.
    if (p.kind != PK_DRUM)
        for (NOTEEV& ev : events) ev.fNote += theme.nTranspose;
    return events;
}

// ---- Instruments --------------------------------------------------------------------------------

// Attack to full in a seconds, decay towards the sustain level s (to 1/e of the way in d seconds),
// and once the note is let go fade out to -60 dB in r seconds. A note ends at -70 dB.
class CEnvelope {
public:
    // The attack lasts at least one sample. The release tau is r / 6.9 because e^-6.9 is about
    // 1/1000, or -60 dB, after r seconds, and any r under 10 ms counts as 10 ms. The hard end
    // allows 1.2·r of release, about -72 dB.
    CEnvelope(double a, double d, double s, double r, int64_t nHeld)
        : m_nAttack(static_cast<int64_t>(a * kRate) + 1), m_fDecay(DecayFactor(d)), m_fSustain(s),
          m_fRelease(DecayFactor((r > 0.01 ? r : 0.01) / 6.9)), m_nHeld(nHeld),
          m_nEnd(nHeld + static_cast<int64_t>((r > 0.01 ? r : 0.01) * kRate * 1.2)) {}
    double Next() {
        if (m_n < m_nHeld) {
            if (m_n < m_nAttack)
                m_fLevel = static_cast<double>(m_n + 1) / m_nAttack;
            else
                m_fLevel = m_fSustain + (m_fLevel - m_fSustain) * m_fDecay;
        } else {
            // The release starts from wherever the level stands when the held time ends, even in
            // the middle of the attack.
            m_fLevel *= m_fRelease;
        }
        m_n++;
        return m_fLevel;
    }
    // Once past the attack, a note also ends when its level drops under 3e-4, about -70 dB. A note
    // with sustain 0 can therefore end while still held, after about 8.1·d seconds, since ln 3e-4
    // is about -8.1.
    bool Done() const { return m_n >= m_nEnd || (m_n > m_nAttack && m_fLevel < 3e-4); }
    // The most samples Play may write, used to size the buffer before playing.
    size_t Longest() const { return static_cast<size_t>(m_nEnd); }
    // The time of the sample that Next is about to make.
    double Seconds() const { return static_cast<double>(m_n) / kRate; }

private:
    int64_t m_nAttack;
    double m_fDecay, m_fSustain, m_fRelease;
    int64_t m_nHeld, m_nEnd, m_n = 0;
    double m_fLevel = 0;
};

// e^(-t / tau) sample by sample, one multiplication a step.
struct FALL {
    double v, k;
    // v starts at 1 and is returned before each step, so the first sample gets the full value.
    explicit FALL(double fTau) : v(1), k(DecayFactor(fTau)) {}
    double Next() {
        double r = v;
        v *= k;
        return r;
    }
};

// A small bend in semitones as a frequency ratio (close enough for vibrato and scoops).
double Bend(double fSemis) {
    // The first terms of e^x with x = fSemis·ln2/12. For -0.8 semitones, x is about -0.0462 and
    // the ratio about 0.9549, within 0.0001 of the exact value.
    double x = fSemis * kLn2Over12;
    return 1 + x + x * x / 2;
}

// Vibrato that sets in after a while, in semitones.
double Vibrato(double t, double fDelay, double fRate, double fDepth) {
    if (t < fDelay) return 0;
    // The depth grows linearly over 0.3 s after the delay, then holds.
    double ramp = (t - fDelay) / 0.3;
    return Sine(t * fRate) * fDepth * (ramp < 1 ? ramp : 1);
}

double SoftClip(double x) {
    if (x > 3) return 1;
    if (x < -3) return -1;
    // A rational curve that reaches ±1 with zero slope at ±3, where 3·36 / (27+81) = 1, so the
    // clamp beyond joins it smoothly; near 0 it stays close to x.
    return x * (27 + x * x) / (27 + 9 * x * x);
}

// FM with its index held down so that no side band passes the top partial.
double FmIndex(double fIndex, double fCarrier, double fModulator) {
    // Sidebands lie at the carrier plus multiples of the modulator, and about index + 1 of them
    // matter. The index is therefore capped at (kTopPartial - carrier) / modulator - 1, and
    // floored at 0 when even the first sideband is too high.
    double fMax = (kTopPartial - fCarrier) / fModulator - 1;
    if (fMax < 0) fMax = 0;
    return fIndex < fMax ? fIndex : fMax;
}

// One note's sound, from its start; parts of a drum may start later in it and add to what is there.
typedef std::vector<float> SOUND;

template <typename SAMPLE>
void Play(const NOTEEV& ev, CEnvelope env, SOUND& out, SAMPLE sample) {
    const size_t nHad = out.size(), nStart = static_cast<size_t>(ev.nStart);
    // The buffer grows to the longest the envelope can last from nStart. Existing samples are kept
    // and added to, which is how a drum's layers and a clap's later bursts overlay each other.
    out.resize(std::max(nHad, nStart + env.Longest()), 0.0f);
    float* p = out.data() + nStart;
    size_t n = 0;
    // sample receives the note's time in seconds and is called once per frame in order, so
    // stateful lambdas (phases, falls, filters) advance one sample per call.
    for (; !env.Done(); ++n) {
        double t = env.Seconds();
        double e = env.Next();
        p[n] += static_cast<float>(sample(t) * e * ev.fVel);
    }
    // Trimmed to where the envelope actually ended, but never shorter than what the sound already
    // held.
    out.resize(std::max(nHad, nStart + n));
}

// An instrument is a recipe: which voice sounds it and that voice's settings. A setting with
// "PerTone" in its name moves with the part's own tone (0 .. 1); a weight or Q of 0 leaves its
// stage out.
enum VOICE {
    VO_FILTERED,  // oscillators through filters, perhaps driven
    VO_SINES,     // sine partials, the first perhaps phase-modulated, and a breath of noise
    VO_DRAWBARS,  // a cycle of harmonics read at pitch
    VO_STRING,    // a plucked delay line
};
enum SHAPE { SH_SAW, SH_PULSE };
enum TAP { TP_LOW, TP_BAND };
enum SWEEP {
    SW_NONE,
    SW_OPENS,  // from 30% of the cutoff up to it, the harder the note the higher
    SW_SHUTS,  // from above the cutoff down to it
};
enum NOISEKIND { NK_NONE, NK_POLE, NK_BAND };

struct ENVSPEC {
    // Attack, decay tau and release are in seconds; fDecayPerTone lengthens the decay with the
    // part's tone; fSustain is a share of full level.
    double fAttack{}, fDecay{}, fDecayPerTone{}, fSustain{}, fRelease{};
};
// The pitch's motion: a scoop into the note and vibrato (semitones), or a sag from above it (a share).
struct PITCHSPEC {
    double fScoop{}, fScoopTau{}, fVibDelay{}, fVibRate{}, fVibDepth{}, fSag{}, fSagTau{};
};
struct OSCSPEC {
    SHAPE eShape{};
    double fWeight{}, fDetune{}, fPhase{};
};
// Cutoff: note frequency * fPerHz + fBase + fPerTone * tone.
struct FILTERSPEC {
    // For example, IN_BRASS's filter is 2.5·f + 700, so at 440 Hz its cutoff is 1800 Hz.
    double fPerHz{}, fBase{}, fPerTone{}, fQ{};
    TAP eTap{};
    double fWeight{};
};
// Moves the first filter's cutoff, retuned every nEvery samples, by a fall of fTau seconds.
struct SWEEPSPEC {
    SWEEP eKind{};
    double fTau{};
    int nEvery{};
    // fDepth and fDepthPerTone set how far above the cutoff SW_SHUTS starts. fVelDepth, with
    // fVelTone, adds a velocity-scaled amount to either sweep, and fAccentQ raises Q on notes
    // above 0.9 velocity.
    double fDepth{}, fDepthPerTone{}, fVelDepth{}, fVelTone{}, fAccentQ{};
};
struct PARTIAL {
    double fRatio{}, fWeight{}, fTau{};  // fTau 0: it rings as long as the note
};
// The first partial's phase modulated by a sine at fRatio of it; the index moves by a fall (fTau) or a
// slow sine (fLfo Hz).
struct FMSPEC {
    double fRatio{}, fRatioPerTone{}, fIndex{}, fDepth{}, fTau{}, fLfo{};
};
struct NOISESPEC {
    NOISEKIND eKind{};
    double fPole{};                         // NK_POLE: a one-pole low pass
    double fBandRatio{}, fBandCap{}, fQ{};  // NK_BAND: a band at a multiple of the note
    double fSeed{};                         // added to the note
    double fLevel{}, fFloor{}, fDepth{}, fTau{};  // level * (floor + depth * fall)
};
struct DRAWBAR {
    // Harmonic 2 is the note itself and harmonic 1 the octave below.
    int nHarmonic{};  // of the octave below the note
    double fLevel{}, fPerTone{};
};
struct STRINGSPEC {
    double fBright{}, fBrightPerTone{};  // the share of the burst's highs let through
    double fRing{}, fRingPerTone{};      // periods to fall to 1/e
};

struct RECIPE {
    INSTRUMENT eSound{};
    VOICE eVoice{};
    ENVSPEC env{};
    double fGain{};
    PITCHSPEC pitch{};
    // VO_FILTERED
    OSCSPEC osc[3]{};
    double fWidth{}, fWidthPerTone{};  // pulse width, the tone narrowing it
    FILTERSPEC filter[3]{};
    SWEEPSPEC sweep{};
    double fDrive{};
    FILTERSPEC post{};
    // VO_SINES
    bool bLocked{};  // partials at multiples of one phase rather than each with its own
    // Partials are counted up to the first with fRatio 0, so they too must be packed from the
    // front.
    PARTIAL partials[3]{};
    FMSPEC fm{};
    NOISESPEC noise{};
    // VO_DRAWBARS
    DRAWBAR bars[7]{};
    double fTremolo{}, fTremoloRate{};
    // VO_STRING
    STRINGSPEC string{};
};

constexpr RECIPE kRecipes[] = {
    {.eSound = IN_PULSE, .eVoice = VO_FILTERED, .env = {0.004, 0.25, 0, 0.7, 0.07}, .fGain = 0.5,
                  .pitch = {.fVibDelay = 0.22, .fVibRate = 5.6, .fVibDepth = 0.18},
                  .osc = {{SH_PULSE, 1, 1, 0}}, .fWidth = 0.5, .fWidthPerTone = 0.38,
                  .filter = {{6, 2500, 0, 0.8, TP_LOW, 1}}},
    {.eSound = IN_SAWLEAD, .eVoice = VO_FILTERED, .env = {0.008, 0.3, 0, 0.75, 0.09}, .fGain = 0.3,
                    .pitch = {.fVibDelay = 0.25, .fVibRate = 5.4, .fVibDepth = 0.16},
                    .osc = {{SH_SAW, 1, 1.0035, 0}, {SH_SAW, 1, 0.9965, 0.37}},
                    .filter = {{5, 1800, 3500, 1.0, TP_LOW, 1}}},
    {.eSound = IN_BRASS, .eVoice = VO_FILTERED, .env = {0.035, 0.3, 0, 0.85, 0.12}, .fGain = 0.32,
                  .pitch = {-0.4, 0.03, 0.35, 5.0, 0.1, 0, 0},
                  .osc = {{SH_SAW, 1, 1.004, 0}, {SH_SAW, 1, 0.996, 0.61}},
                  .filter = {{2.5, 700, 0, 0.9, TP_LOW, 1}},
                  .sweep = {SW_OPENS, 0.06, 32, 0, 0, 1600, 0.6, 0}},
    {.eSound = IN_STRINGS, .eVoice = VO_FILTERED, .env = {0.22, 0.5, 0, 0.9, 0.4}, .fGain = 0.2,
                    .pitch = {.fVibDelay = 0.3, .fVibRate = 4.8, .fVibDepth = 0.07},
                    .osc = {{SH_SAW, 1, 0.9955, 0}, {SH_SAW, 1, 1, 0.33}, {SH_SAW, 1, 1.004, 0.71}},
                    .filter = {{2, 1800, 1500, 0.7, TP_LOW, 1}}},
    {.eSound = IN_ORGAN, .eVoice = VO_DRAWBARS, .env = {0.006, 0.1, 0, 1.0, 0.06}, .fGain = 0.28,
                  .bars = {{1, 0.5, 0}, {2, 1.0, 0}, {4, 0.2, 0.6}, {6, 0.55, 0}, {8, 0.1, 0.35}, {12, 0, 0.25},
                           {16, 0, 0.2}},
                  .fTremolo = 0.08, .fTremoloRate = 6.3},
    {.eSound = IN_BELL, .eVoice = VO_SINES, .env = {0.002, 0.8, 1.6, 0.0, 0.9}, .fGain = 0.55,
                 .partials = {{1, 1, 0}}, .fm = {3.5, 0.74, 0.4, 3.0, 0.35, 0}},
    {.eSound = IN_EPIANO, .eVoice = VO_SINES, .env = {0.002, 1.1, 0, 0.25, 0.25}, .fGain = 0.5,
                   .partials = {{1, 1, 0}, {14, 0.12, 0.02}}, .fm = {1, 0, 0.25, 1.8, 0.25, 0}},
    {.eSound = IN_MUSICBOX, .eVoice = VO_SINES, .env = {0.001, 0.8, 0, 0.0, 0.35}, .fGain = 0.5,
                     .partials = {{1, 1, 0}, {2.76, 0.3, 0.15}, {5.4, 0.12, 0.05}}},
    {.eSound = IN_GLASS, .eVoice = VO_SINES, .env = {0.09, 0.9, 0, 0.55, 0.8}, .fGain = 0.45,
                  .partials = {{1, 1, 0}}, .fm = {2.005, 0, 1.1, 0.4, 0, 0.7}},
    {.eSound = IN_PLUCK, .eVoice = VO_STRING, .env = {0.001, 60, 0, 1.0, 0.09}, .fGain = 0.9,
                  .string = {0.3, 0.65, 0.7, 1.4}},
    {.eSound = IN_FLUTE, .eVoice = VO_SINES, .env = {0.05, 0.2, 0, 0.85, 0.1}, .fGain = 0.5,
                  .pitch = {.fVibDelay = 0.2, .fVibRate = 5.0, .fVibDepth = 0.12}, .bLocked = true,
                  .partials = {{1, 1, 0}, {2, 0.22, 0}, {3, 0.07, 0}},
                  .noise = {NK_BAND, 0, 2, 12000, 3, 5, 1, 0.12, 0.4, 0.05}},
    {.eSound = IN_WHISTLE, .eVoice = VO_SINES, .env = {0.025, 0.15, 0, 0.9, 0.12}, .fGain = 0.55,
                    .pitch = {-0.8, 0.04, 0.15, 6.0, 0.22, 0, 0}, .bLocked = true,
                    .partials = {{1, 1, 0}, {2, 0.05, 0}}},
    {.eSound = IN_CHOIR, .eVoice = VO_FILTERED, .env = {0.25, 0.4, 0, 0.9, 0.45}, .fGain = 0.28,
                  .pitch = {.fVibDelay = 0.2, .fVibRate = 5.2, .fVibDepth = 0.1},
                  .osc = {{SH_SAW, 1, 0.995, 0}, {SH_SAW, 1, 1, 0.4}, {SH_SAW, 1, 1.005, 0.8}},
                  .filter = {{0, 700, 0, 5, TP_BAND, 1}, {0, 1150, 0, 6, TP_BAND, 0.6}, {0, 2600, 0, 8, TP_BAND, 0.25}}},
    {.eSound = IN_MARIMBA, .eVoice = VO_SINES, .env = {0.001, 0.3, 0.4, 0.0, 0.15}, .fGain = 0.6,
                    .partials = {{1, 1, 0}, {4, 0.3, 0.03}, {9.9, 0.1, 0.015}}},
    {.eSound = IN_TIMPANI, .eVoice = VO_SINES, .env = {0.003, 0.9, 0, 0.0, 0.5}, .fGain = 0.5,
                    .pitch = {.fSag = 0.03, .fSagTau = 0.08}, .partials = {{1, 1, 0}, {1.5, 0.4, 0}, {2, 0.25, 0}},
                    .noise = {NK_POLE, 0.08, 0, 0, 0, 9, 3, 0, 1, 0.03}},
    {.eSound = IN_BASS, .eVoice = VO_FILTERED, .env = {0.003, 0.5, 0, 0.55, 0.05}, .fGain = 0.55,
                 .osc = {{SH_SAW, 1, 1, 0}, {SH_PULSE, 0.5, 1, 0}}, .fWidth = 0.5,
                 .filter = {{1, 220, 0, 1.1, TP_LOW, 1}}, .sweep = {SW_SHUTS, 0.12, 16, 1100, 1500, 0, 0, 0}},
    {.eSound = IN_SUBBASS, .eVoice = VO_SINES, .env = {0.004, 0.4, 0, 0.85, 0.06}, .fGain = 0.6, .bLocked = true,
                    .partials = {{1, 1, 0}, {2, 0.25, 0}, {3, 0.1, 0}}},
    {.eSound = IN_ACID, .eVoice = VO_FILTERED, .env = {0.002, 0.3, 0, 0.6, 0.03}, .fGain = 0.4,
                 .osc = {{SH_SAW, 1, 1, 0}}, .filter = {{1, 200, 0, 4, TP_LOW, 1}},
                 .sweep = {SW_SHUTS, 0.09, 16, 600, 0, 2800, 0.5, 5}, .fDrive = 1.5},
    {.eSound = IN_POWER, .eVoice = VO_FILTERED, .env = {0.004, 0.6, 0, 0.7, 0.08}, .fGain = 0.3,
                  .osc = {{SH_SAW, 1, 1.006, 0}, {SH_SAW, 1, 0.994, 0.5}}, .filter = {{0, 2600, 0, 0.7, TP_LOW, 1}},
                  .fDrive = 3.5, .post = {0, 3400, 1500, 0.8, TP_LOW, 1}},
};

constexpr bool RecipesInOrder() {
    for (int i = 0; i < static_cast<int>(std::size(kRecipes)); ++i)
        if (kRecipes[i].eSound != i) return false;
    // PlayInstrument indexes this table by INSTRUMENT, so each entry must sit at its own enum
    // value and every instrument up to IN_POWER needs one; otherwise the static_assert stops the
    // build.
    return std::size(kRecipes) == IN_POWER + 1;
}
static_assert(RecipesInOrder(), "one recipe an instrument, in the instruments' order");

// The pitch as a ratio to the note's, sample by sample.
class CPitch {
public:
    explicit CPitch(const PITCHSPEC& s)
        : m_s(s), m_scoop(s.fScoopTau > 0 ? s.fScoopTau : 1), m_sag(s.fSagTau > 0 ? s.fSagTau : 1) {}
    double Ratio(double t) {
        // A sag replaces scoop and vibrato: the pitch starts fSag above the note and falls to it,
        // so the timpani starts 3% sharp and settles with tau 0.08 s.
        if (m_s.fSag != 0) return 1 + m_s.fSag * m_sag.Next();
        if (m_s.fVibDepth == 0 && m_s.fScoop == 0) return 1;
        double fSemis = Vibrato(t, m_s.fVibDelay, m_s.fVibRate, m_s.fVibDepth);
        // The scoop starts fScoop semitones off and decays to zero, while vibrato adds on top of
        // it.
        if (m_s.fScoop != 0) fSemis = m_s.fScoop * m_scoop.Next() + fSemis;
        return Bend(fSemis);
    }

private:
    // A reference into the recipe's spec in kRecipes, a namespace-scope array that outlives every
    // CPitch.
    const PITCHSPEC& m_s;
    FALL m_scoop, m_sag;
};

CEnvelope EnvelopeOf(const RECIPE& r, double fTone, const NOTEEV& ev) {
    const ENVSPEC& e = r.env;
    // The part's tone can lengthen the decay; IN_BELL's is 0.8 + 1.6·tone seconds.
    return CEnvelope(e.fAttack, e.fDecay + e.fDecayPerTone * fTone, e.fSustain, e.fRelease, ev.nHeld);
}

double CutoffOf(const FILTERSPEC& s, double f, double fTone) { return f * s.fPerHz + s.fBase + s.fPerTone * fTone; }

void PlayFiltered(const RECIPE& r, double f, double fTone, const NOTEEV& ev, SOUND& out) {
    OSC o[3];
    SVF bank[3], post;
    for (int k = 0; k < 3; ++k) {
        o[k].fPhase = r.osc[k].fPhase;
        // Filters with Q 0 are never tuned here and never run below.
        if (r.filter[k].fQ > 0) bank[k].Tune(CutoffOf(r.filter[k], f, fTone), r.filter[k].fQ);
    }
    if (r.post.fQ > 0) post.Tune(CutoffOf(r.post, f, fTone), r.post.fQ);
    // The tone narrows the pulse: IN_PULSE is 0.5 wide at tone 0 and 0.12 at tone 1.
    const double fWidth = r.fWidth - r.fWidthPerTone * fTone;
    const SWEEPSPEC& sw = r.sweep;
    const double fCutoff = CutoffOf(r.filter[0], f, fTone);
    // The SW_OPENS target is the cutoff plus a velocity share. IN_BRASS at 440 Hz, velocity 0.8
    // and tone 0 gives 1800 + 1600·0.8·0.6 = 2568 Hz.
    const double fOpened = fCutoff + sw.fVelDepth * ev.fVel * (sw.fVelTone + fTone);
    // SW_SHUTS starts this far above the cutoff, with velocity squared so hard notes open much
    // more. IN_ACID at velocity 1 and tone 0 starts 600 + 2800·1·0.5 = 2000 Hz above.
    const double fShutBy = sw.fDepth + sw.fDepthPerTone * fTone + sw.fVelDepth * ev.fVel * ev.fVel * (sw.fVelTone + fTone);
    // The accent Q takes effect only through the sweep's retuning below.
    const double fQ = r.filter[0].fQ + sw.fAccentQ * (ev.fVel > 0.9 ? 1 : 0);
    FALL fall(sw.fTau > 0 ? sw.fTau : 1);
    CPitch pitch(r.pitch);
    int n = 0;
    Play(ev, EnvelopeOf(r, fTone, ev), out, [&](double t) {
        double fRatio = pitch.Ratio(t);
        if (sw.eKind != SW_NONE) {
            double fFall = fall.Next();
            // The filter is retuned only every nEvery samples, and nEvery is read only when a
            // sweep is set. n starts at 0, so the first sample retunes before any filtering and
            // the swept cutoff and accent Q apply from the start.
            if (n++ % sw.nEvery == 0)
                bank[0].Tune(sw.eKind == SW_OPENS ? fOpened * (0.3 + 0.7 * (1 - fFall)) : fCutoff + fShutBy * fFall, fQ);
        }
        double x = 0;
        for (int k = 0; k < 3 && r.osc[k].fWeight != 0; ++k) {
            // Each oscillator follows the shared pitch ratio (scoop, vibrato, sag) times its own
            // detune.
            double fHz = f * fRatio * r.osc[k].fDetune;
            x += r.osc[k].fWeight * (r.osc[k].eShape == SH_SAW ? o[k].Saw(fHz) : o[k].Pulse(fHz, fWidth));
        }
        double y = 0;
        // The filters run in parallel on the same oscillator mix, and each adds its low-pass or
        // band-pass output by its weight.
        for (int k = 0; k < 3 && r.filter[k].fQ > 0; ++k) {
            bank[k].Run(x);
            y += r.filter[k].fWeight * (r.filter[k].eTap == TP_LOW ? bank[k].lp : bank[k].bp);
        }
        // Drive scales the signal into SoftClip, and the post low pass runs after the clipping.
        if (r.fDrive > 0) y = SoftClip(y * r.fDrive);
        if (r.post.fQ > 0) {
            post.Run(y);
            y = post.lp;
        }
        return y * r.fGain;
    });
}

// A breath or a thud under the partials, seeded by the note.
class CNoiseTone {
public:
    CNoiseTone(const NOISESPEC& s, double f, double fNote)
        : m_s(s), m_noise{static_cast<uint32_t>(fNote + s.fSeed)}, m_fall(s.fTau > 0 ? s.fTau : 1) {
        // Seeded by the note number plus fSeed, so a given note always gets the same noise. The
        // band sits at fBandRatio times the note, capped at fBandCap; a flute at 880 Hz gets a
        // 1760 Hz band with Q 3.
        if (s.eKind == NK_BAND) m_band.Tune(f * s.fBandRatio < s.fBandCap ? f * s.fBandRatio : s.fBandCap, s.fQ);
    }
    double Next() {
        double x;
        if (m_s.eKind == NK_BAND) {
            m_band.Run(m_noise.Next());
            x = m_band.bp;
        } else {
            // A one-pole low pass that moves fPole of the way towards each new noise sample.
            m_fLow += m_s.fPole * (m_noise.Next() - m_fLow);
            x = m_fLow;
        }
        // IN_FLUTE gives 1·(0.12 + 0.4·fall), a breath that starts at 0.52 and settles to 0.12
        // with tau 0.05 s. IN_TIMPANI's floor of 0 leaves only a dying thud.
        return m_s.fLevel * x * (m_s.fFloor + m_s.fDepth * m_fall.Next());
    }

private:
    const NOISESPEC& m_s;
    NOISE m_noise;
    SVF m_band;
    FALL m_fall;
    double m_fLow = 0;
};

void PlaySines(const RECIPE& r, double f, double fTone, const NOTEEV& ev, SOUND& out) {
    double ph[3] = {0, 0, 0}, w[3], pm = 0;
    const PARTIAL* p = r.partials;
    // A tau of 0 becomes 1 s only so the array can be built; those falls are never stepped,
    // because the multiply below needs fTau > 0.
    FALL falls[3] = {FALL(p[0].fTau > 0 ? p[0].fTau : 1), FALL(p[1].fTau > 0 ? p[1].fTau : 1),
                     FALL(p[2].fTau > 0 ? p[2].fTau : 1)};
    int nPartials = 0;
    for (; nPartials < 3 && p[nPartials].fRatio > 0; ++nPartials)
        w[nPartials] = p[nPartials].fRatio * f < kTopPartial ? p[nPartials].fWeight : 0;
    const FMSPEC& fm = r.fm;
    // The modulator's frequency, which the tone can lower: IN_BELL's is f·(3.5 - 0.74·tone).
    const double fMod = f * (fm.fRatio - fTone * fm.fRatioPerTone);
    FALL index(fm.fTau > 0 ? fm.fTau : 1);
    CNoiseTone noise(r.noise, f, ev.fNote);
    CPitch pitch(r.pitch);
    Play(ev, EnvelopeOf(r, fTone, ev), out, [&](double t) {
        double fRatio = pitch.Ratio(t);
        // The index moves by a fall from 1 when fm.fTau > 0, or else by a sine at fLfo Hz.
        // IN_BELL's index starts at 0.4 + 3.0 = 3.4 and decays towards 0.4; IN_GLASS swings 1.1 ±
        // 0.4 at 0.7 Hz, both before FmIndex caps them.
        double fMotion = fm.fRatio > 0 ? (fm.fTau > 0 ? index.Next() : Sine(t * fm.fLfo)) : 0;
        double v = 0;
        for (int k = 0; k < nPartials; ++k) {
            double fPhase;
            if (r.bLocked) {
                // Locked partials advance only partial 0's phase and take exact multiples of it,
                // so their phase relation never drifts under vibrato or a scoop.
                if (k == 0) ph[0] += 1 * f * fRatio / kRate;
                fPhase = p[k].fRatio * ph[0];
            } else {
                ph[k] += p[k].fRatio * f * fRatio / kRate;
                fPhase = ph[k];
            }
            if (k == 0 && fm.fRatio > 0) {
                // Only partial 0 is modulated, and the modulator's phase ignores the pitch ratio.
                // The index is in radians, so it is divided by 2π before being added to a phase
                // kept in cycles.
                double fIndex = FmIndex(fm.fIndex + fm.fDepth * fMotion, f, fMod);
                pm += fMod / kRate;
                fPhase += fIndex * Sine(pm) / kTwoPi;
            }
            double fTerm = w[k] * Sine(fPhase);
            // Partials with a tau die away on their own fall; the rest ring for as long as the
            // envelope lasts.
            if (p[k].fTau > 0) fTerm *= falls[k].Next();
            v += fTerm;
        }
        if (r.noise.eKind != NK_NONE) v += noise.Next();
        return v * r.fGain;
    });
}

void PlayDrawbars(const RECIPE& r, double f, double fTone, const NOTEEV& ev, SOUND& out) {
    std::vector<double> w;
    for (const DRAWBAR& b : r.bars) {
        // Weights are indexed by harmonic number of f/2 and grown as needed, with gaps left at 0.
        // IN_ORGAN at tone 0 sets harmonic 1 to 0.5, 2 to 1.0, 4 to 0.2, 6 to 0.55 and 8 to 0.1,
        // with 12 and 16 silent; tone 1 lifts harmonic 4 to 0.8.
        if (b.nHarmonic >= static_cast<int>(w.size())) w.resize(static_cast<size_t>(b.nHarmonic) + 1, 0);
        w[b.nHarmonic] = b.fLevel + b.fPerTone * fTone;
    }
    WAVETABLE table;
    // The table is built for and read at f/2, the octave below the note, so harmonic 2 sounds the
    // note itself.
    table.Build(w, f / 2);
    Play(ev, EnvelopeOf(r, fTone, ev), out, [&](double t) {
        // The tremolo moves the level by ±fTremolo, so IN_ORGAN wavers by ±8% at 6.3 Hz.
        return table.Next(f / 2) * (1 + r.fTremolo * Sine(t * r.fTremoloRate)) * r.fGain;
    });
}

// A burst of noise runs round a delay of one period, a little duller each time.
void PlayString(const RECIPE& r, double f, double fTone, const NOTEEV& ev, SOUND& out) {
    // The two-sample average in the loop delays by half a sample, so the line is half a sample
    // shorter than one period of kRate/f. The fraction fr is read by linear interpolation between
    // nDelay and nDelay+1 samples back.
    double d = kRate / f - 0.5;
    int nDelay = static_cast<int>(d);
    double fr = d - nDelay;
    // Three spare slots keep the read, at most nDelay+1 samples back, clear of the write position.
    std::vector<double> ring(static_cast<size_t>(nDelay) + 3, 0.0);
    size_t w = 0, nSize = ring.size();
    NOISE noise{static_cast<uint32_t>(ev.fNote * 7 + 1)};
    // c is the share of the burst's highs let through by a one-pole low pass, and it rises with
    // tone.
    double lp = 0, last = 0, c = r.string.fBright + r.string.fBrightPerTone * fTone;
    // A wave meets rho once per trip and makes f trips a second, so it falls to 1/e in fRing +
    // fRingPerTone·tone seconds; IN_PLUCK at tone 0 takes 0.7 s.
    double rho = Exp(-1.0 / (f * (r.string.fRing + r.string.fRingPerTone * fTone)));
    int n = 0;
    Play(ev, EnvelopeOf(r, fTone, ev), out, [&](double) {
        double x = 0;
        // The noise burst lasts nDelay samples, filling the line once.
        if (n++ < nDelay) {
            lp += c * (noise.Next() - lp);
            x = lp;
        }
        double a = ring[(w + nSize - nDelay) % nSize], b = ring[(w + nSize - nDelay - 1) % nSize];
        double delayed = a + (b - a) * fr;
        // Averaging two neighbouring delayed samples is the loop's low pass, which dulls the sound
        // on every trip.
        double y = x + rho * 0.5 * (delayed + last);
        last = delayed;
        ring[w] = y;
        w = (w + 1) % nSize;
        return y * r.fGain;
    });
}

void PlayInstrument(int nSound, double fTone, const NOTEEV& ev, SOUND& out) {
    // The lookup depends on kRecipes being in instrument order, which the static_assert checks.
    const RECIPE& r = kRecipes[nSound];
    const double f = NoteFreq(ev.fNote);
    switch (r.eVoice) {
    case VO_FILTERED: PlayFiltered(r, f, fTone, ev, out); break;
    case VO_SINES: PlaySines(r, f, fTone, ev, out); break;
    case VO_DRAWBARS: PlayDrawbars(r, f, fTone, ev, out); break;
    case VO_STRING: PlayString(r, f, fTone, ev, out); break;
    }
}

// ---- Drums --------------------------------------------------------------------------------------

// A burst of noise through a band, rising in fAttack and dying in fDecay: snares, hats, shakers,
// brushes and their kin.
void NoiseHit(const NOTEEV& ev, double fCentre, double fQ, double fHighPass, double fAttack, double fDecay,
              double fLevel, SOUND& out) {
    // The seed comes from the start frame, which PlayDrum sets to 0 except for the clap and
    // castanet offsets. Layers at different offsets therefore get different noise, while every hit
    // of one drum repeats the same noise.
    NOISE noise{static_cast<uint32_t>(ev.nStart * 13 + 7)};
    SVF band, high;
    band.Tune(fCentre, fQ);
    // The noise runs through the band pass and then a high pass at Q 0.7, and only the high-pass
    // output is kept.
    high.Tune(fHighPass, 0.7);
    // Sustain is 0 and the decay tau is fDecay. With the 3 s held time, the level floor ends the
    // note: a 0.06 s decay drops under 3e-4 after about 0.49 s.
    Play(ev, CEnvelope(fAttack, fDecay, 0.0, fDecay, ev.nHeld), out, [&](double) {
        band.Run(noise.Next());
        high.Run(band.bp);
        return high.hp * fLevel;
    });
}

// A skin whose pitch falls from a knock to its note: kicks, toms, taiko.
void SkinHit(const NOTEEV& ev, double fLow, double fKnock, double fFall, double fDecay, double fSlap,
             SOUND& out) {
    double p = 0, lp = 0;
    NOISE noise{static_cast<uint32_t>(ev.nStart * 17 + 3)};
    FALL knock(fFall), slap(0.008);
    Play(ev, CEnvelope(0.0005, fDecay, 0.0, fDecay, ev.nHeld), out, [&](double) {
        // The frequency is fLow + fKnock·fall, so the kick starts at 46 + 120 = 166 Hz and settles
        // to 46 Hz with tau 0.03 s.
        p += (fLow + fKnock * knock.Next()) / kRate;
        // The slap is low-passed noise under an 8 ms fall, scaled by fSlap; the snare's skin
        // passes 0 and has none.
        lp += 0.2 * (noise.Next() - lp);
        return Sine(p) * 0.9 + lp * fSlap * slap.Next();
    });
}

// Inharmonic partials that ring: cymbals, bells of the kit, an anvil.
void MetalHit(const NOTEEV& ev, double fBase, double fDecay, double fNoise, SOUND& out) {
    // The ratios ascend, so the first partial at or above kTopPartial ends the loop for all higher
    // ones.
    static const double kRatios[6] = {1.0, 1.342, 1.716, 2.083, 2.513, 3.087};
    // Staggered start phases, in cycles, so the partials do not all begin in step.
    double ph[6] = {0, 0.13, 0.27, 0.41, 0.55, 0.69};
    NOISE noise{static_cast<uint32_t>(ev.nStart * 19 + 11)};
    SVF high;
    high.Tune(6000, 0.7);
    Play(ev, CEnvelope(0.0008, fDecay, 0.0, fDecay, ev.nHeld), out, [&](double) {
        double v = 0;
        for (int k = 0; k < 6; ++k) {
            double fk = fBase * kRatios[k];
            if (fk >= kTopPartial) break;
            ph[k] += fk / kRate;
            v += Sine(ph[k]) * 0.15;
        }
        high.Run(noise.Next());
        // Noise above 6 kHz is added under the partials, scaled by fNoise.
        return v + high.hp * fNoise;
    });
}

void PlayDrum(int nDrum, const NOTEEV& hit, SOUND& out) {
    NOTEEV ev = hit;
    // Each drum is rendered from its own frame 0; RenderTheme places it in the mix.
    ev.nStart = 0;
    // Held for 3 s, so every drum ends by its level floor rather than by a release.
    ev.nHeld = kRate * 3;
    switch (nDrum) {
    case DR_KICK: SkinHit(ev, 46, 120, 0.03, 0.1, 0.5, out); break;
    case DR_SNARE:
        SkinHit(ev, 180, 60, 0.02, 0.035, 0.0, out);
        NoiseHit(ev, 3000, 0.6, 900, 0.0008, 0.06, 2.2, out);
        break;
    case DR_HAT: NoiseHit(ev, 10000, 0.9, 7000, 0.0008, 0.012, 1.4, out); break;
    case DR_OPENHAT: NoiseHit(ev, 9000, 0.8, 6500, 0.0008, 0.09, 1.1, out); break;
    case DR_CLAP:
        for (int k = 0; k < 3; ++k) {
            NOTEEV e = ev;
            // The clap is three bursts 10 ms apart (kRate/100 frames): the first two decay in 3 ms
            // and the last in 50 ms, and Play adds each into the same sound.
            e.nStart += k * kRate / 100;
            NoiseHit(e, 1300, 1.4, 700, 0.0008, k < 2 ? 0.003 : 0.05, 2.5, out);
        }
        break;
    case DR_TOMLO: SkinHit(ev, 82, 50, 0.05, 0.14, 0.3, out); break;
    case DR_TOMMID: SkinHit(ev, 118, 60, 0.05, 0.12, 0.3, out); break;
    case DR_TOMHI: SkinHit(ev, 165, 70, 0.05, 0.1, 0.3, out); break;
    case DR_TAIKO:
        SkinHit(ev, 62, 45, 0.07, 0.2, 0.8, out);
        NoiseHit(ev, 500, 0.7, 120, 0.0008, 0.025, 1.5, out);
        break;
    case DR_CRASH: MetalHit(ev, 540, 0.45, 0.9, out); break;
    case DR_RIDE: MetalHit(ev, 3100, 0.2, 0.25, out); break;
    case DR_WOOD: {
        double p = 0;
        Play(ev, CEnvelope(0.0005, 0.01, 0.0, 0.01, ev.nHeld), out, [&](double) {
            p += 1750.0 / kRate;
            return Sine(p) * 0.7 + Sine(p * 1.63) * 0.3;
        });
        break;
    }
    case DR_SHAKER: NoiseHit(ev, 9000, 0.5, 6500, 0.012, 0.018, 1.0, out); break;
    case DR_RIM:
        NoiseHit(ev, 3200, 2.0, 1500, 0.0008, 0.008, 2.0, out);
        // With no knock, this is a steady 1700 Hz tone dying with a 6 ms tau under the noise
        // click.
        SkinHit(ev, 1700, 0, 0.01, 0.006, 0.0, out);
        break;
    case DR_ANVIL: {
        double pc = 0, pm = 0;
        FALL fall(0.08);
        Play(ev, CEnvelope(0.0005, 0.09, 0.0, 0.09, ev.nHeld), out, [&](double) {
            pc += 1180.0 / kRate;
            // The modulator is at 1.41 × 1180, about 1664 Hz, the value FmIndex is given, so the
            // cap uses the same pair of frequencies.
            pm += 1180.0 * 1.41 / kRate;
            return Sine(pc + FmIndex(3.5 * fall.Next(), 1180, 1664) * Sine(pm) / kTwoPi) * 0.5;
        });
        break;
    }
    case DR_BRUSH: NoiseHit(ev, 3500, 0.5, 400, 0.02, 0.03, 1.2, out); break;
    case DR_CASTANET:
        for (int k = 0; k < 2; ++k) {
            NOTEEV e = ev;
            // The castanet is two clicks 12 ms apart, the first one louder.
            e.nStart += k * kRate * 12 / 1000;
            NoiseHit(e, 2400, 3.0, 1200, 0.0008, 0.005, k ? 2.0 : 3.0, out);
        }
        break;
    // An unknown drum number leaves the sound empty, so it adds nothing to the mix.
    default:
        break;
    }
}

// ---- The room -----------------------------------------------------------------------------------

struct COMB {
    std::vector<float> buf;
    size_t i = 0;
    float store = 0;
    // A delay of buf.size() samples whose output feeds back through a one-pole low pass (store)
    // scaled by fFeedback. fDamp is the share of the previous stored value kept, so higher damping
    // dulls the tail faster. buf must be sized before the first Run.
    float Run(float x, float fFeedback, float fDamp) {
        float y = buf[i];
        store = y + (store - y) * fDamp;
        buf[i] = x + store * fFeedback;
        if (++i == buf.size()) i = 0;
        return y;
    }
};

struct ALLPASS {
    std::vector<float> buf;
    size_t i = 0;
    // A delay fed back at 0.5; the output is the delayed sample minus the input.
    float Run(float x) {
        float b = buf[i];
        buf[i] = x + b * 0.5f;
        if (++i == buf.size()) i = 0;
        return b - x;
    }
};

// Parallel combs into two all-passes per side, the sides a little apart in length.
void AddRoom(const std::vector<float>& send, double fSize, std::vector<float>& left, std::vector<float>& right) {
    static const int kCombs[4] = {1116, 1277, 1356, 1491};
    static const int kPasses[2] = {556, 441};
    // fSize 0 gives feedback 0.7 and fSize 1 gives 0.88; higher feedback rings longer.
    const float fFeedback = static_cast<float>(0.7 + 0.18 * fSize);
    for (int side = 0; side < 2; ++side) {
        COMB combs[4];
        ALLPASS passes[2];
        // The right side's delays are 23 samples longer than the left's, so the two sides ring
        // differently from the one mono send.
        for (int k = 0; k < 4; ++k) combs[k].buf.assign(static_cast<size_t>(kCombs[k] + 23 * side), 0.0f);
        for (int k = 0; k < 2; ++k) passes[k].buf.assign(static_cast<size_t>(kPasses[k] + 23 * side), 0.0f);
        float* out = side ? right.data() : left.data();
        for (size_t i = 0; i < send.size(); ++i) {
            float x = send[i];
            float y = combs[0].Run(x, fFeedback, 0.35f) + combs[1].Run(x, fFeedback, 0.35f) +
                      combs[2].Run(x, fFeedback, 0.35f) + combs[3].Run(x, fFeedback, 0.35f);
            // The wet signal is added at 0.09 onto the dry mix already in the buffers.
            out[i] += passes[1].Run(passes[0].Run(y)) * 0.09f;
        }
    }
}

// A note into both sides and the room's send, in one pass over it.
void AddNote(const float* pFrom, size_t n, const float g[3], float* pLeft, float* pRight, float* pSend) {
    // g holds the left, right and send gains, already scaled by the note's jitter.
    for (size_t i = 0; i < n; ++i) {
        pLeft[i] += pFrom[i] * g[0];
        pRight[i] += pFrom[i] * g[1];
        pSend[i] += pFrom[i] * g[2];
    }
}

void Normalise(std::vector<float>& left, std::vector<float>& right) {
    // Gain turns the gap between the target kMusicLoudness and the measured loudness into a factor
    // for both sides. Peaks are then limited to kMusicCeilingDb.
    double g = Gain(kMusicLoudness - Loudness(left, right));
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<float>(left[i] * g);
        right[i] = static_cast<float>(right[i] * g);
    }
    LimitPeaks(left, right, Gain(kMusicCeilingDb));
}

}  // namespace

MUSICPIECE RenderTheme(const THEME& theme) {
    CGrid grid(theme);
    // The loop length is the frame where the step after the last one would start.
    const size_t nLoop = static_cast<size_t>(grid.Frame(grid.Steps()));
    const size_t nTotal = nLoop + static_cast<size_t>(kTailSeconds * kRate);
    // Kept from piece to piece on each thread: touching fresh pages costs more than the music.
    thread_local std::vector<float> left, right, send;
    // assign clears whatever the previous piece left in these reused buffers.
    left.assign(nTotal, 0.0f);
    right.assign(nTotal, 0.0f);
    send.assign(nTotal, 0.0f);
    for (const PART& p : theme.parts) {
        // Constant power across the field.
        double g = Gain(p.fLevel), fAngle = (p.fPan + 1) / 8;
        // fPan from -1 to 1 maps to 0 .. 0.25 of a cycle, taken as cosine to the left and sine to
        // the right. -1 is fully left, +1 fully right, and 0 gives 0.707 to each, so the power
        // stays constant. The send is scaled by fReverb.
        double gl = g * Cosine(fAngle), gr = g * Sine(fAngle), gs = g * p.fReverb;
        // A note played again the same way sounds the same: it is made once.
        std::map<std::tuple<double, int64_t, double>, SOUND> made;
        for (const NOTEEV& ev : Events(theme, p)) {
            // The key leaves out start and jitter: the sound is made from frame 0 and the jitter
            // is applied while mixing, so one buffer serves every repeat.
            SOUND& sound = made[std::make_tuple(ev.fNote, ev.nHeld, ev.fVel)];
            if (sound.empty()) {
                NOTEEV own = ev;
                own.nStart = 0;
                if (p.kind == PK_DRUM)
                    PlayDrum(p.nSound, own, sound);
                else
                    PlayInstrument(p.nSound, p.fTone, own, sound);
            }
            // Clipped so a note's tail never writes past the end of the buffers.
            size_t n = std::min(sound.size(), nTotal - static_cast<size_t>(ev.nStart));
            const float g[3] = {static_cast<float>(gl * ev.fJitter), static_cast<float>(gr * ev.fJitter),
                                static_cast<float>(gs * ev.fJitter)};
            AddNote(sound.data(), n, g, &left[ev.nStart], &right[ev.nStart], &send[ev.nStart]);
        }
    }
    // The room is added only when fRoom > 0, and it adds onto the dry mix, tail included.
    if (theme.fRoom > 0) AddRoom(send, theme.fRoom, left, right);
    size_t nFrames = nLoop;
    if (theme.bLoop) {
        // What rings past the end sounds again over the start, as it would going round.
        for (size_t i = nLoop; i < nTotal; ++i) {
            // i % nLoop wraps more than once when the tail is longer than the loop: a 1 s loop
            // with the 2.5 s tail lands on the start up to three times.
            left[i % nLoop] += left[i];
            right[i % nLoop] += right[i];
        }
    } else {
        nFrames = nTotal;
        while (nFrames > nLoop && left[nFrames - 1] < 1e-4f && left[nFrames - 1] > -1e-4f) nFrames--;
    }
    left.resize(nFrames);
    right.resize(nFrames);
    // Normalised after folding or trimming, so the loudness is measured on what is written out.
    Normalise(left, right);
    std::vector<int16_t> samples(2 * nFrames);
    for (size_t i = 0; i < nFrames; ++i) {
        // Frames are interleaved, left then right.
        samples[2 * i] = ToPcm(left[i]);
        samples[2 * i + 1] = ToPcm(right[i]);
    }
    MUSICPIECE piece;
    // The whole piece loops from its start.
    piece.nLoopStartMs = 0;
    piece.wave = MakeWaveFile(samples, kRate, 2);
    return piece;
}
