/*
 * Reads and writes the line-based manifest text and supplies the FNV-1a hashing and path check
 * that the sync code uses to describe files. Decode parses the whole text into a sorted map of
 * path records plus an optional version and generator value, and throws everything away on the
 * first bad line. Encode writes the records back in a fixed order, so a text in that order decodes
 * and re-encodes to identical bytes. Both hex fields use exactly 16 lowercase digits, which is
 * what Hex64 prints and the only form ReadHex64 accepts.
 */
#include "DataManifest.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const char kMagicLine[] = "zorva-gamedata-manifest 1";

bool ReadHex64(const std::string& text, uint64_t* pOut)
{
    // Exactly 16 lowercase hex digits, the form Hex64 prints; uppercase is refused, and 16 digits
    // fill 64 bits exactly, so the shifts cannot overflow.
    if (text.size() != 16)
        return false;
    uint64_t n = 0;
    for (char c : text) {
        int nDigit;
        if (c >= '0' && c <= '9')
            nDigit = c - '0';
        else if (c >= 'a' && c <= 'f')
            nDigit = c - 'a' + 10;
        else
            return false;
        n = n << 4 | (uint64_t)nDigit;
    }
    *pOut = n;
    return true;
}

bool ReadSize(const std::string& text, uint64_t* pOut)
{
    // At most 15 decimal digits, so n stays below 10^15 and the multiply cannot overflow 64 bits;
    // an empty word, as from two spaces in a row, is refused.
    if (text.empty() || text.size() > 15)
        return false;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (uint64_t)(c - '0');
    }
    *pOut = n;
    return true;
}

std::string Hex64(uint64_t n)
{
    char sz[17];
    snprintf(sz, sizeof(sz), "%016" PRIx64, n);
    return sz;
}

// The next word up to a space; false at the end of the line.
bool NextWord(const std::string& line, size_t* pPos, std::string* pWord)
{
    const size_t nEnd = line.find(' ', *pPos);
    if (nEnd == std::string::npos)
        return false;
    *pWord = line.substr(*pPos, nEnd - *pPos);
    *pPos = nEnd + 1;
    return true;
}

bool DecodeFileLine(const std::string& line, std::string* pRel, MANIFESTFILE* pFile)
{
    // The hash and size are split off at single spaces; everything after the second space is the
    // path, so a path may contain spaces, while a line with fewer than two spaces fails in
    // NextWord.
    size_t nPos = 5;  // after "file "
    std::string hash, size;
    if (!NextWord(line, &nPos, &hash) || !NextWord(line, &nPos, &size))
        return false;
    *pRel = line.substr(nPos);
    return ReadHex64(hash, &pFile->nHash) && ReadSize(size, &pFile->nSize) && IsSafeDataPath(*pRel);
}

} // namespace

// Each byte is xored in and then multiplied, so the result depends on byte order; passing an
// earlier result as nHash continues one running hash over several pieces.
uint64_t HashBytes(const uint8_t* p, size_t n, uint64_t nHash)
{
    for (size_t i = 0; i < n; i++) {
        nHash ^= p[i];
        nHash *= 0x100000001B3ull;
    }
    return nHash;
}

// *pHash must already hold a seed or an earlier hash. The last short read sets failbit but still
// leaves gcount bytes to hash; the loop ends on a read of zero bytes, and only bad(), not the
// expected eof and fail, counts as an error.
bool HashFile(const std::string& path, uint64_t* pHash)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char buffer[65536];
    while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0)
        *pHash = HashBytes(reinterpret_cast<const uint8_t*>(buffer), (size_t)in.gcount(), *pHash);
    return !in.bad();
}

// A leading '/' gives an empty first name and is refused, which keeps paths relative; CR, LF and
// NUL are refused because the path must stay on one manifest line.
bool IsSafeDataPath(const std::string& rel)
{
    if (rel.empty() || rel.back() == '/')
        return false;
    size_t nStart = 0;
    // The loop runs once past the last '/', ending when nStart reaches size()+1; for example
    // "a//b" yields the empty name between the slashes and is refused.
    while (nStart <= rel.size()) {
        size_t nEnd = rel.find('/', nStart);
        if (nEnd == std::string::npos)
            nEnd = rel.size();
        const std::string name = rel.substr(nStart, nEnd - nStart);
        if (name.empty() || name == "." || name == "..")
            return false;
        nStart = nEnd + 1;
    }
    for (char c : rel) {
        if (c == '\\' || c == '\n' || c == '\r' || c == '\0')
            return false;
    }
    return true;
}

// The pointer refers into the map and stays valid through later Set calls, but not past a Decode,
// which clears the map.
const MANIFESTFILE* CDataManifest::Find(const std::string& rel) const
{
    auto it = m_Files.find(rel);
    return it == m_Files.end() ? nullptr : &it->second;
}

void CDataManifest::SetVersion(uint64_t nVersion)
{
    m_nVersion = nVersion;
    m_bHasVersion = true;
}

void CDataManifest::SetGenerator(uint64_t nGenerator)
{
    m_nGenerator = nGenerator;
    m_bHasGenerator = true;
}

// A second version or generator line falls through to the final else and is refused, as is a
// second record for the same path; any failure clears all state, so a failed Decode leaves an
// empty manifest with neither value set.
bool CDataManifest::Decode(const std::string& text, std::string* pError)
{
    m_Files.clear();
    m_bHasVersion = false;
    m_bHasGenerator = false;
    std::istringstream in(text);
    std::string line;
    int nLine = 0;
    while (std::getline(in, line)) {
        nLine++;
        bool bGood;
        if (nLine == 1) {
            bGood = line == kMagicLine;
        } else if (line.rfind("version ", 0) == 0 && !m_bHasVersion) {
            bGood = ReadHex64(line.substr(8), &m_nVersion);
            m_bHasVersion = bGood;
        } else if (line.rfind("generator ", 0) == 0 && !m_bHasGenerator) {
            bGood = ReadHex64(line.substr(10), &m_nGenerator);
            m_bHasGenerator = bGood;
        } else if (line.rfind("file ", 0) == 0) {
            std::string rel;
            MANIFESTFILE file;
            bGood = DecodeFileLine(line, &rel, &file) && !m_Files.count(rel);
            if (bGood)
                m_Files[rel] = file;
        } else {
            bGood = false;
        }
        if (!bGood) {
            if (pError)
                *pError = "line " + std::to_string(nLine) + " is not a manifest record";
            m_Files.clear();
            m_bHasVersion = false;
            m_bHasGenerator = false;
            return false;
        }
    }
    // No lines at all means the magic line was never seen.
    if (nLine == 0) {
        if (pError)
            *pError = "empty";
        return false;
    }
    // Every line is written with its end: a last line without one was cut, and may be a record
    // of a name cut short.
    if (text.back() != '\n') {
        if (pError)
            *pError = "line " + std::to_string(nLine) + " has no end: the file was cut short";
        m_Files.clear();
        m_bHasVersion = false;
        m_bHasGenerator = false;
        return false;
    }
    return true;
}

// Version, then generator, then files in map order, each hex value padded to 16 digits, so Decode
// of this output gives back the same records.
std::string CDataManifest::Encode() const
{
    std::string text = std::string(kMagicLine) + "\n";
    if (m_bHasVersion)
        text += "version " + Hex64(m_nVersion) + "\n";
    if (m_bHasGenerator)
        text += "generator " + Hex64(m_nGenerator) + "\n";
    for (const auto& [rel, file] : m_Files)
        text += "file " + Hex64(file.nHash) + " " + std::to_string(file.nSize) + " " + rel + "\n";
    return text;
}
