/*
 * Keeps a generated GameData folder in step with the generator while leaving user edits, the
 * settings file and the replays alone. The constructor loads the previous manifest from beside
 * GameData; a caller may ask IsUpToDate whether generation can be skipped, otherwise it passes
 * each generated file to Put and then calls Finish and Summary. Put records every file in the new
 * manifest and folds its name and hash into a running version. In update mode, Update compares the
 * copy on disk with the old record and decides whether to write, to keep an edit with a .new file
 * beside it, or to back up unknown bytes. Finish deletes unedited files that are no longer
 * generated and writes the manifest.
 */
#include "DataSync.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

const char kManifestName[] = ".gamedata.manifest";
const size_t kNamesShown = 3;

// Case-insensitive equality with a C string; both must end together, so "config.dat" matches but
// "Config.dat.bak" does not.
bool EqualNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; i++) {
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
            return false;
    }
    return i == a.size() && !b[i];
}

// A manifest is some 50 bytes a file: this is room for far more files than any data set has.
const size_t kManifestBound = 16u << 20;

// Regular files only, and none past nBound: a FIFO in the file's place would hold the program for
// ever, in the open itself unless it is made without waiting, and a folder is no text.
bool ReadWhole(const fs::path& path, std::string* pText, size_t nBound = SIZE_MAX)
{
    // O_NONBLOCK keeps the open itself from waiting on a FIFO; fstat then refuses anything but a
    // regular file, and the bound is checked before reading and again as bytes arrive, since the
    // file can grow while it is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool bGood = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (uint64_t)st.st_size <= nBound;
    pText->clear();
    char buffer[65536];
    while (bGood) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n == 0)
            break;
        // An interrupted read is retried; any other error ends the loop with false.
        if (n < 0 && errno == EINTR)
            continue;
        bGood = n > 0 && pText->size() + (size_t)n <= nBound;
        if (bGood)
            pText->append(buffer, (size_t)n);
    }
    ::close(fd);
    return bGood;
}

MANIFESTFILE Describe(const uint8_t* p, size_t n)
{
    return MANIFESTFILE{HashBytes(p, n), (uint64_t)n};
}

// The file at path as a record; false when it is missing or no regular file.
bool DescribeFile(const fs::path& path, MANIFESTFILE* pFile, std::vector<uint8_t>* pBytes)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    std::string text;
    if (!ReadWhole(path, &text))
        return false;
    pBytes->assign(text.begin(), text.end());
    *pFile = Describe(pBytes->data(), pBytes->size());
    return true;
}

// Bytes go to NAME.partial first and are then renamed over NAME, so a reader sees either the old
// file or the whole new one. Errors from creating folders are ignored here; the open then fails
// and false is returned. Checking the stream after close also catches errors raised when flushing.
bool WriteAtomic(const fs::path& path, const uint8_t* p, size_t n)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path temp = path;
    temp += ".partial";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(p), (std::streamsize)n);
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// NAME.old, or NAME.old2, NAME.old3 ... when an older backup is there already.
fs::path FreeBackupPath(const fs::path& path)
{
    // symlink_status counts a dangling link as taken; with Param.txt.old present and
    // Param.txt.old2 free, the result is Param.txt.old2.
    for (int n = 1;; n++) {
        fs::path backup = path;
        backup += n == 1 ? std::string(".old") : ".old" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(backup, ec)))
            return backup;
    }
}

std::string Plural(int n, const char* pszWhat)
{
    return std::to_string(n) + " " + pszWhat;
}

// "A, B, C and 4 more"
std::string NameList(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size() && i < kNamesShown; i++)
        text += (i ? ", " : "") + names[i];
    if (names.size() > kNamesShown)
        text += " and " + std::to_string(names.size() - kNamesShown) + " more";
    return text;
}

} // namespace

// The game's own files: Config.dat at the top, and anything under a top-level Replay folder,
// matched without regard to case. So replay/x.dat counts, while Sub/Config.dat and a top-level
// file named Replay do not. Put refuses these paths, RemoveStale skips them and IsUpToDate answers
// false for them.
bool IsUserDataPath(const std::string& rel)
{
    const size_t nSlash = rel.find('/');
    if (nSlash == std::string::npos)
        return EqualNoCase(rel, "Config.dat");
    return EqualNoCase(rel.substr(0, nSlash), "Replay");
}

std::string CDataSync::ManifestPath(const std::string& outDir)
{
    return (fs::path(outDir) / kManifestName).string();
}

// Loads at most kManifestBound bytes of the previous manifest. A missing one is silent, while an
// unreadable or undecodable one is reported and treated as absent, so Update backs up differing
// files instead of trusting old records. The running version starts from the hash of no bytes,
// which is the default seed.
CDataSync::CDataSync(const std::string& outDir, SYNCMODE mode)
    : m_OutDir(outDir), m_DataDir((fs::path(outDir) / "GameData").string()), m_Mode(mode),
      m_nVersion(HashBytes(nullptr, 0))
{
    std::error_code ec;
    if (!ReadWhole(ManifestPath(outDir), &m_OldText, kManifestBound)) {
        // None is what a first generation finds; anything else in its place is said.
        if (fs::exists(fs::symlink_status(ManifestPath(outDir), ec)))
            fprintf(stderr,
                    "makedata: %s: not a regular file of at most %zu MiB that can be read; treating the data as "
                    "not written by makedata\n",
                    ManifestPath(outDir).c_str(), kManifestBound >> 20);
        m_OldText.clear();
        return;
    }
    std::string error;
    m_bHadManifest = m_Old.Decode(m_OldText, &error);
    if (!m_bHadManifest)
        fprintf(stderr, "makedata: %s: %s; treating the data as not written by makedata\n",
                ManifestPath(outDir).c_str(), error.c_str());
}

std::string CDataSync::DataPath(const std::string& rel) const
{
    return (fs::path(m_DataDir) / rel).string();
}

bool CDataSync::Fail(const std::string& message)
{
    fprintf(stderr, "makedata: %s\n", message.c_str());
    m_bFailed = true;
    return false;
}

bool CDataSync::WriteFile(const std::string& rel, const std::vector<uint8_t>& bytes)
{
    if (!WriteAtomic(DataPath(rel), bytes.data(), bytes.size()))
        return Fail("cannot write " + DataPath(rel));
    return true;
}

// Unsafe and user paths are refused before anything is recorded. The name is hashed with its
// closing NUL and then the content hash, so the version depends on every name, every content and
// the order of the Put calls: "ab" followed by "c" differs from "a" followed by "bc".
bool CDataSync::Put(const std::string& rel, const std::vector<uint8_t>& bytes)
{
    if (!IsSafeDataPath(rel) || IsUserDataPath(rel))
        return Fail("refusing to write " + rel + ": not a data set file");
    const MANIFESTFILE made = Describe(bytes.data(), bytes.size());
    // The version covers names and contents, in the order the generator makes them.
    m_nVersion = HashBytes(reinterpret_cast<const uint8_t*>(rel.c_str()), rel.size() + 1, m_nVersion);
    m_nVersion = HashBytes(reinterpret_cast<const uint8_t*>(&made.nHash), sizeof(made.nHash), m_nVersion);
    // The record is made in update mode too; Update replaces it when it keeps a user's edit.
    m_New.Set(rel, made);
    if (m_Mode == SYNC_WRITE_ALL) {
        m_nWritten++;
        return WriteFile(rel, bytes);
    }
    return Update(rel, bytes, made);
}

bool CDataSync::Update(const std::string& rel, const std::vector<uint8_t>& bytes, const MANIFESTFILE& made)
{
    const fs::path path = DataPath(rel);
    std::error_code ec;
    MANIFESTFILE disk;
    std::vector<uint8_t> onDisk;
    // If the file is missing, it is written fresh; if something that is not a regular file is
    // there, such as a folder, this is a failure and nothing is replaced.
    if (!DescribeFile(path, &disk, &onDisk)) {
        if (fs::exists(fs::symlink_status(path, ec)))
            return Fail(path.string() + " is in the way (not a regular file)");
        m_nWritten++;
        return WriteFile(rel, bytes);
    }
    // Whole bytes are compared, not hashes, so "unchanged" is exact.
    if (onDisk == bytes) {
        m_nUnchanged++;
        return true;
    }
    const MANIFESTFILE* pOld = m_Old.Find(rel);
    // The disk copy still matches what the generator last wrote, so it is unedited and may be
    // overwritten.
    if (pOld && *pOld == disk) {
        m_nUpdated++;
        return WriteFile(rel, bytes);
    }
    if (pOld) {
        // Edited since it was written: the game goes on reading the user's file. The record stays
        // what the generator wrote there, so putting that back counts as unedited again.
        m_New.Set(rel, *pOld);
        m_New.Set(rel + ".new", made);
        m_Kept.push_back(rel);
        MANIFESTFILE beside;
        std::vector<uint8_t> besideBytes;
        // An identical .new left by an earlier run is not rewritten, so a repeated update writes
        // nothing.
        if (DescribeFile(path.string() + ".new", &beside, &besideBytes) && beside == made)
            return true;
        return WriteFile(rel + ".new", bytes);
    }
    // No record: someone else's bytes, or a folder from before manifests.
    const fs::path backup = FreeBackupPath(path);
    fs::rename(path, backup, ec);
    if (ec)
        return Fail("cannot move " + path.string() + " aside: " + ec.message());
    m_BackedUp.push_back(fs::relative(backup, m_DataDir, ec).generic_string());
    return WriteFile(rel, bytes);
}

bool CDataSync::IsUpToDate(uint64_t nGenerator)
{
    // Generation may be skipped only in update mode, with a manifest that decoded and names this
    // same generator; every recorded file must then be a readable regular file on disk.
    if (m_Mode != SYNC_UPDATE || !m_bHadManifest || !m_Old.HasGenerator() || m_Old.Generator() != nGenerator)
        return false;
    std::vector<std::string> kept;
    int nUnchanged = 0;
    for (const auto& [rel, file] : m_Old.Files()) {
        MANIFESTFILE disk;
        std::vector<uint8_t> onDisk;
        if (IsUserDataPath(rel) || !DescribeFile(DataPath(rel), &disk, &onDisk))
            return false;
        const MANIFESTFILE* pMade = m_Old.Find(rel + ".new");
        if (!pMade) {
            if (!(disk == file))
                return false;
            const bool bBeside = rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".new") == 0 &&
                                 m_Old.Find(rel.substr(0, rel.size() - 4));
            // A generated .new beside a kept file is left out of the count, since Update counts
            // nothing for it, so m_nUnchanged and m_Kept give the same summary that the update
            // which left the set printed.
            nUnchanged += bBeside ? 0 : 1;
        } else if (disk == file || disk == *pMade) {
            // Put back as the generator wrote it: an update writes or records it anew.
            return false;
        } else {
            kept.push_back(rel);
        }
    }
    m_nUnchanged = nUnchanged;
    m_Kept = kept;
    return true;
}

// Only files in the old manifest are candidates, so files the user added are never removed; a
// missing one is skipped, and an unedited one is deleted and counted.
void CDataSync::RemoveStale()
{
    for (const auto& [rel, file] : m_Old.Files()) {
        if (m_New.Find(rel) || IsUserDataPath(rel))
            continue;
        MANIFESTFILE disk;
        std::vector<uint8_t> onDisk;
        if (!DescribeFile(DataPath(rel), &disk, &onDisk))
            continue;
        if (!(disk == file)) {
            // Edited: stays, and stays recorded, so a later version that makes it again keeps it.
            m_New.Set(rel, file);
            continue;
        }
        std::error_code ec;
        if (fs::remove(DataPath(rel), ec))
            m_nRemoved++;
    }
}

bool CDataSync::Finish()
{
    // After any failed write the old manifest is left as it was, so the next run still judges
    // files against the old records.
    if (m_bFailed)
        return false;
    if (m_Mode == SYNC_UPDATE)
        RemoveStale();
    m_New.SetVersion(m_nVersion);
    // A first generation, with no earlier manifest, is never reported as another version.
    m_bNewVersion = m_bHadManifest && (!m_Old.HasVersion() || m_Old.Version() != m_nVersion);
    const std::string text = m_New.Encode();
    // When nothing changed, the manifest is not rewritten, so an update that finds the data
    // current leaves the folder untouched.
    if (text == m_OldText)
        return true;
    if (!WriteAtomic(ManifestPath(m_OutDir), reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        return Fail("cannot write " + ManifestPath(m_OutDir));
    return true;
}

// In write-all mode the line gives only the number written. Otherwise zero counts are left out: 2
// written and 5 unchanged give "makedata: ./GameData: 2 written, 5 unchanged". "is up to date"
// appears only when nothing was written, updated, removed or backed up and the version is
// unchanged.
std::string CDataSync::Summary() const
{
    std::string line = "makedata: " + m_DataDir;
    if (m_Mode == SYNC_WRITE_ALL)
        return line + ": " + Plural(m_nWritten, "files written");
    if (m_nWritten + m_nUpdated + m_nRemoved == 0 && m_BackedUp.empty() && !m_bNewVersion) {
        line += " is up to date (" + Plural(m_nUnchanged, "files") + ")";
    } else {
        if (m_bNewVersion)
            line += " was written by another version of makedata";
        line += ":";
        const char* pszSep = " ";
        const std::pair<int, const char*> counts[] = {
            {m_nWritten, "written"}, {m_nUpdated, "updated"}, {m_nRemoved, "removed"}, {m_nUnchanged, "unchanged"}};
        for (const auto& [n, pszWhat] : counts) {
            if (n) {
                line += pszSep + Plural(n, pszWhat);
                pszSep = ", ";
            }
        }
    }
    if (m_Kept.size() == 1)
        line += "; kept your edited " + m_Kept[0] + " (the generated one is " + m_Kept[0] + ".new)";
    else if (!m_Kept.empty())
        line += "; kept your edited " + NameList(m_Kept) + " (the generated ones are beside them as NAME.new)";
    if (!m_BackedUp.empty())
        line += "; replaced files makedata had not written, keeping the old ones as " + NameList(m_BackedUp);
    return line;
}
