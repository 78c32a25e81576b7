// SPDX-License-Identifier: GPL-3.0-or-later
// The savegame search on synthetic homes built in a temporary folder: fake
// prefixes, Steam libraries, launchers' settings, a Flatpak tree, files that
// are not savegames, links and a folder nobody may read; on Windows a fake
// drive with Program Files and its VirtualStore copy.

#include "savefixture.h"
#include "search/launcherconfig.h"
#include "search/savegamesearch.h"
#include "system/directory.h"
#include "system/fileinfo.h"
#include "system/places.h"
#include "system/readfile.h"
#include "systemfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <random>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

// Some network and older file systems list no entry types (DT_UNKNOWN).
// This program's own readdir, which the listing calls in place of the C
// library's, lists like them while hideEntryTypes is set.
namespace {
// One flag for the whole process, so whoever sets it must clear it before anything else lists a
// folder. A single test does so, around one call.
bool hideEntryTypes = false;
}

// The C linkage gives this function the very name the library's has, and the dynamic linker looks
// in the program itself first, so calls that would reach the C library land here. It takes each
// entry from the real function and at most changes its type.
extern "C" dirent *readdir(DIR *stream)
{
    using TReadDir = dirent *(*)(DIR *);
    // RTLD_NEXT asks for the next definition after this one, the C library's; looking the name up
    // the usual way would find this function again and recurse without end. The static keeps the
    // answer, so the lookup happens once.
    static const auto systems = reinterpret_cast<TReadDir>(::dlsym(RTLD_NEXT, "readdir"));
    dirent *entry = systems(stream);
    // A null entry means the end of the listing or an error and is passed on untouched. DT_UNKNOWN
    // is what readdir may report on any file system, and a caller that meets it has to ask for the
    // kind by another way.
    if (entry && hideEntryTypes)
        entry->d_type = DT_UNKNOWN;
    return entry;
}
#endif

using savegamesearch::TSavegame;
using TNames = std::array<QByteArray, CharacterCount>;
// Lets a TNames travel in a QVariant, as the data tables need for their columns. The alias is
// needed as well: the comma in std::array<QByteArray, CharacterCount> would split the macro's
// argument in two.
Q_DECLARE_METATYPE(TNames)

namespace {

// A constant and not a macro, so the branches under it are compiled on every system and a change
// that breaks the Windows ones shows on Linux too.
const bool OnWindows = os::Separator == '\\';

// A file that ends in .hdr and is no savegame: a Radiance image's header and
// its run-length pixels.
Bytes imageBytes()
{
    const std::string header = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 256 +X 256\n";
    Bytes bytes(header.begin(), header.end());
    // The seed is fixed and the standard prescribes this generator's sequence, so the image is the
    // same on every run and a failure can be repeated.
    std::mt19937 random(7);
    bytes.resize(256 * 1024);
    // Filling starts behind the header, which resize left in place at the front; each byte is the
    // low eight bits of one 32-bit number.
    std::generate(bytes.begin() + qsizetype(header.size()), bytes.end(), [&] { return std::uint8_t(random()); });
    return bytes;
}

#ifndef Q_OS_WIN
// Text copied to the very end of readable memory, the page after it mapped
// without any access: a parser that reads one byte past its view crashes
// here, where a QByteArray's terminating zero would hide the fault.
class TTextAtPageEnd {
public:
    // Maps whole pages plus one, takes all access from the last and puts the text right before it.
    // With pages of 4096 bytes a text of 5 lies at offsets 4091 to 4095, and reading offset 4096
    // faults. On any failure the constructor returns early and Ready() answers false.
    explicit TTextAtPageEnd(const QByteArray &text) : size_(std::size_t(text.size()))
    {
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        // Rounds the size up to whole pages, and to one page at least: with pages of 4096, a text
        // of 4096 bytes takes one, 4097 take two, and 0 still take one. Without the minimum an
        // empty text would have no readable page before the barred one.
        const std::size_t readable = std::max<std::size_t>(1, (size_ + page - 1) / page) * page;
        length_ = readable + page;
        void *mapped = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure with MAP_FAILED, which is not null. Returning before base_ is set
        // keeps the destructor from unmapping an address that was never mapped.
        if (mapped == MAP_FAILED)
            return;
        // Set before mprotect is tried, so that the destructor gives the pages back even when that
        // call fails.
        base_ = static_cast<char *>(mapped);
        if (mprotect(base_ + readable, page, PROT_NONE) != 0)
            return;
        std::memcpy(base_ + readable - size_, text.constData(), size_);
        // Set last, as the sign that every step before it worked. For an empty text it points at
        // the barred page with size 0: not null, so still ready, and a fault for a parser that
        // looks at a first byte without asking for the size.
        view_ = std::string_view(base_ + readable - size_, size_);
    }
    ~TTextAtPageEnd()
    {
        // length_ counts the barred page too, so one call releases both parts of the mapping.
        if (base_)
            munmap(base_, length_);
    }
    // A copy would hold the same base_, and the second destructor would unmap pages that are
    // already gone.
    TTextAtPageEnd(const TTextAtPageEnd &) = delete;
    TTextAtPageEnd &operator=(const TTextAtPageEnd &) = delete;

    bool Ready() const { return view_.data() != nullptr; }
    // The view points into the mapping and is good only while this object lives.
    std::string_view View() const { return view_; }

private:
    std::size_t size_;
    std::size_t length_ = 0;
    char *base_ = nullptr;
    std::string_view view_;
};
#endif

// The seed, 0 to 999, follows from the path, so one path gives the same bytes each time it is
// asked for. Two paths may share a seed, so no test may take different contents for granted.
Bytes saveBytes(const QString &path)
{
    return savegame::MakeSampleSave(std::uint32_t(qHash(path) % 1000));
}

// Builds one row's home under root. Each step is "KIND:..." with paths
// relative to root and written with '/':
//   save:AGE:PATH      a savegame last written AGE minutes ago (AGEs:
//                      seconds), counted from one moment for the whole home
//   image:PATH short:PATH zeros:PATH garbled:PATH   *.hdr files that are none
//   file:PATH=TEXT     a launcher's setting; @ROOT@ is root as the file
//                      would write it (backslashes escaped in .vdf and .json)
//   link:PATH=TARGET   a symbolic link
//   locked:PATH        a folder without any permission
//   folder:PATH        an empty folder
class THome {
public:
    explicit THome(const QString &root) : root_(root)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // At 12:00:05.750 this takes 750 ms off and gives 12:00:05.000. With a fraction left in, a
        // file system that keeps whole seconds would round the times, and rows that compare
        // neighbouring seconds could not rely on them.
        now_ = now.addMSecs(-now.time().msec()); // a whole second, as every file system keeps it
    }
    // Gives the owner access again, without which the temporary folder could not be cleared
    // reliably. A THome is a local of its test, so this runs before dir_ is replaced or destroyed,
    // also when a failed check leaves the test early.
    ~THome()
    {
        for (const QString &folder : locked_)
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Carries the steps out in their order, so a folder must be filled before it is locked. A
    // failed QVERIFY returns only from the function it stands in, here or in a helper, and the
    // test itself goes on: each caller has to ask QTest::currentTestFailed() afterwards.
    void Build(const QStringList &steps)
    {
        for (const QString &step : steps) {
            const QString kind = step.section(':', 0, 0);
            // Everything after the first colon, later ones included:
            // "link:home/.wine/dosdevices/z:=/" leaves "home/.wine/dosdevices/z:=/", with the
            // colon of z: intact.
            const QString rest = step.section(':', 1);
            if (kind == "save") {
                const QString path = At(rest.section(':', 1));
                Put(path, saveBytes(path));
                const QString age = rest.section(':', 0, 0);
                // "70s" goes 70 seconds back and "50" goes 50 minutes, 3000 seconds, back. A
                // larger AGE is therefore an older file.
                const QDateTime written =
                    now_.addSecs(age.endsWith('s') ? -age.chopped(1).toLongLong() : -60 * age.toLongLong());
                // The time can be set only on an open file, and after Put, since writing the
                // contents would set it to the present. ReadWrite leaves the contents alone, where
                // WriteOnly by itself would empty the file.
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
            } else if (kind == "image") {
                Put(At(rest), imageBytes());
            } else if (kind == "short") {
                Bytes bytes = saveBytes(rest);
                // Ends 1740 bytes past PartyOffset, 580 short of where the "zeros" file ends, so
                // here the missing length is what speaks against it.
                bytes.resize(std::size_t(savegame::PartyOffset + 3 * 580));
                Put(At(rest), bytes);
            } else if (kind == "zeros") {
                // Long enough to hold a party, but each name starts with a zero byte and is empty,
                // which LooksLikeParty refuses.
                Put(At(rest), Bytes(std::size_t(savegame::PartyOffset + 4 * 580), 0));
            } else if (kind == "garbled") {
                Bytes bytes = saveBytes(rest);
                // The rest stays a proper sample save, so this one byte alone must be enough to
                // have the file refused.
                bytes[std::size_t(savegame::PartyOffset)] = 0x07; // a bell in the first name
                Put(At(rest), bytes);
            } else if (kind == "file") {
                // Split at the first '=' only: the text may hold more of them, the path none.
                Text(At(rest.section('=', 0, 0)), rest.section('=', 1));
            } else if (kind == "link") {
                // The target is stored as written, so a relative one counts from the link's own
                // folder: ../.local/share/Steam in home/.steam leads to home/.local/share/Steam.
                Link(At(rest.section('=', 0, 0)), rest.section('=', 1));
            } else if (kind == "locked") {
                QVERIFY(QDir().mkpath(At(rest)));
                QVERIFY(QFile::setPermissions(At(rest), {}));
                // Remembered for the destructor, and only once the permissions are really gone.
                locked_ << At(rest);
            } else if (kind == "folder") {
                QVERIFY(QDir().mkpath(At(rest)));
            } else {
                // A misspelt kind fails its row; passed over silently, it would leave a home that
                // lacks a file the row is about.
                QFAIL(qPrintable("unknown step " + step));
            }
        }
    }

    // The system's name of a path relative to root.
    std::string Native(const QString &relative) const { return QDir::toNativeSeparators(At(relative)).toStdString(); }

private:
    // All ages of a home count from this one moment, so two files with the same AGE get exactly
    // the same time however long the building takes.
    QDateTime now_;
    QString At(const QString &relative) const { return root_ + '/' + relative; }

    static void Put(const QString &path, const Bytes &bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        writeBytes(QDir::toNativeSeparators(path).toStdString(), bytes);
    }

    void Text(const QString &path, QString text) const
    {
        // The rows write a line's end as a backslash and an n. They are replaced before the root
        // goes in: a Windows root such as C:\new holds the same two characters and would be torn
        // apart if the order were turned round.
        text.replace("\\n", "\n");
        QString root = QDir::toNativeSeparators(root_);
        // These two formats escape a backslash with another one, so C:\Temp has to stand in them
        // as C:\\Temp. Lutris's .yml files get the path as it is.
        if (path.endsWith(".vdf") || path.endsWith(".json"))
            root.replace("\\", "\\\\");
        text.replace("@ROOT@", root);
        const QByteArray bytes = text.toUtf8();
        Put(path, Bytes(bytes.begin(), bytes.end()));
    }

    // The target need not exist yet: on Linux a link may dangle until a later step creates what it
    // names.
    static void Link(const QString &path, const QString &target)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(QFile::link(target, path));
    }

    QString root_;
    QStringList locked_;
};

} // namespace

// Qt Test calls each slot whose name ends in _data first, to fill a table, and then runs the slot
// of the same name without the ending once for each row. A slot without a table runs once.
class TestSavegameSearch : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every row, so each one starts in an empty folder of its own and no
    // savegame of an earlier row can turn up in a later one.
    void init();
    void findsWhatTheGameWrote_data();
    void findsWhatTheGameWrote();
    void usualPlacesComeFromTheSystem();
    void launcherSettingsNameTheirFolders_data();
    void launcherSettingsNameTheirFolders();
    void partiesOfEveryEditionAreParties_data();
    void partiesOfEveryEditionAreParties();
    void virtualStoreMirrorsProgramFilesUnderItsLastName_data();
    void virtualStoreMirrorsProgramFilesUnderItsLastName();
    void aFolderNamedTwiceKeepsWhatEitherNameSays_data();
    void aFolderNamedTwiceKeepsWhatEitherNameSays();
    void aDriveNamedTwiceIsStillSearchedAsADrive_data();
    void aDriveNamedTwiceIsStillSearchedAsADrive();
    void summaryNamesTheClass_data();
    void summaryNamesTheClass();
    void aListingSaysWhetherTheFolderCouldBeListed_data();
    void aListingSaysWhetherTheFolderCouldBeListed();
#ifndef Q_OS_WIN
    void settingsAreReadUpToTheirLimit_data();
    void settingsAreReadUpToTheirLimit();
#endif
    void eachSavegameIsShownInItsPrefixsCodePage();
    void partyLineShowsNamesAsATerminalCan_data();
    void searchSaysWhereItStoppedShort_data();
    void searchSaysWhereItStoppedShort();
    void partyLineShowsNamesAsATerminalCan();

private:
    // Held by pointer because init() replaces it for every row; giving up the old folder removes
    // it from the disk with all it contains.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSavegameSearch::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Each row lists the steps for THome::Build, the savegames expected in their order, and the one
// that Newest should pick. The rows up to the early return use the Windows places and run on every
// system, save one that needs Windows itself.
void TestSavegameSearch::findsWhatTheGameWrote_data()
{
    QTest::addColumn<QStringList>("home");
    QTest::addColumn<QStringList>("found"); // newest first; "(shadowed)" or "(the game's)" after a pair
    QTest::addColumn<QString>("newest");
    // The places of Windows, from its facts; the search over them runs on
    // any system, so that Linux runs check VirtualStore's pairs too.
    QTest::addColumn<bool>("windowsPlaces");

    const QString gog = "drive_c/GOG Games/Might and Magic 9/Saves/";
    {
        const QString programFiles = "C/Program Files (x86)/3DO/Might and Magic IX/Saves/";
        const QString virtualStore = "C/Users/player/AppData/Local/VirtualStore/Program Files (x86)/3DO/Might and Magic IX/Saves/";
        // The file from 5 minutes ago comes first although the row builds it second: the order is
        // by time written, not by place or by step.
        QTest::newRow("a game under a drive's root and one in Program Files, newest first")
            << QStringList{"save:50:C/GOG Games/Might and Magic 9/Saves/a.hdr", "save:5:" + programFiles + "b.hdr"}
            << QStringList{programFiles + "b.hdr", "C/GOG Games/Might and Magic 9/Saves/a.hdr"}
            << programFiles + "b.hdr" << true;
        // save1 exists at the same path below Program Files and below its VirtualStore folder, so
        // the two are paired. save2 has no copy and stays unmarked.
        QTest::newRow("Program Files shadowed by its VirtualStore copy, which the game loads")
            << QStringList{"save:30:" + programFiles + "save1.hdr", "save:20:" + virtualStore + "save1.hdr",
                           "save:60:" + programFiles + "save2.hdr"}
            << QStringList{virtualStore + "save1.hdr (the game's)", programFiles + "save1.hdr (shadowed)",
                           programFiles + "save2.hdr"}
            << virtualStore + "save1.hdr" << true;
        // The list still goes by time alone, so the shadowed file of 1 minute stands above the
        // copy of 90. Newest has to skip it and pick the older copy. The two names also differ in
        // case and must still be paired.
        QTest::newRow("a shadowed file newer than its copy is still never the newest")
            << QStringList{"save:1:" + programFiles + "SAVE1.HDR", "save:90:" + virtualStore + "save1.hdr"}
            << QStringList{programFiles + "SAVE1.HDR (shadowed)", virtualStore + "save1.hdr (the game's)"}
            << virtualStore + "save1.hdr" << true;
        // Windows folds the case of A to Z only: "[" and "{", "@" and "`" stay
        // apart.
        QTest::newRow("a copy is paired by its name in any case of A to Z, and no other character")
            << QStringList{"save:1:" + programFiles + "AZ[1].HDR", "save:2:" + virtualStore + "az[1].hdr",
                           "save:3:" + programFiles + "Q[.hdr", "save:4:" + virtualStore + "q{.hdr",
                           "save:5:" + programFiles + "@.hdr", "save:6:" + virtualStore + "`.hdr"}
            << QStringList{programFiles + "AZ[1].HDR (shadowed)", virtualStore + "az[1].hdr (the game's)",
                           programFiles + "Q[.hdr", virtualStore + "q{.hdr", programFiles + "@.hdr", virtualStore + "`.hdr"}
            << virtualStore + "az[1].hdr" << true;
        // Only what Windows keeps out of a program's reach is mirrored: a
        // folder of games under the drive's root is written in place.
        QTest::newRow("a drive's own folder of games is no pair for a VirtualStore folder of its name")
            << QStringList{"save:1:C/Games/a.hdr", "save:2:C/Users/player/AppData/Local/VirtualStore/Games/a.hdr"}
            << QStringList{"C/Games/a.hdr", "C/Users/player/AppData/Local/VirtualStore/Games/a.hdr"}
            << "C/Games/a.hdr" << true;
        // The passed-over file holds a proper savegame and is the newer one, so nothing but its
        // name can keep it out.
        QTest::newRow("a file named only .hdr is no savegame")
            << QStringList{"save:1:C/Games/.hdr", "save:2:C/Games/a.hdr"} << QStringList{"C/Games/a.hdr"}
            << "C/Games/a.hdr" << true;
        // A listing's own entries "." and ".." must be skipped by their exact names. G is as short
        // as the one and .s as short as the other, so a rule that went by length or by the leading
        // dot would lose them.
        QTest::newRow("hidden folders, even of one letter after the dot, and folders of one letter are searched")
            << QStringList{"save:1:C/.saves/a.hdr", "save:2:C/G/b.hdr", "save:3:C/.s/c.hdr"}
            << QStringList{"C/.saves/a.hdr", "C/G/b.hdr", "C/.s/c.hdr"}
            << "C/.saves/a.hdr" << true;
        // Users is left out only of the walk down from the drive's root. The VirtualStore files in
        // the rows above lie below Users too and are found, because their folder is a place of its
        // own.
        QTest::newRow("the drive's Users folder and recycle bin are passed over")
            << QStringList{"save:1:C/Users/Public/Documents/a.hdr", "save:2:C/$Recycle.Bin/S-1-5-21/b.hdr",
                           "save:3:C/Games/c.hdr"}
            << QStringList{"C/Games/c.hdr"} << "C/Games/c.hdr" << true;
        QTest::newRow("the drive's Windows and ProgramData folders are passed over")
            << QStringList{"save:1:C/Windows/Temp/a.hdr", "save:2:C/ProgramData/Game/b.hdr", "save:3:C/Games/c.hdr"}
            << QStringList{"C/Games/c.hdr"} << "C/Games/c.hdr" << true;
        // a.hdr lies in the fifth folder level below C and is found; b.hdr lies in the sixth and
        // is not. A Steam or GOG game's Saves folder fits into that depth.
        QTest::newRow("below a drive's root only as deep as a store's folder of games")
            << QStringList{"save:1:C/Games/GOG/Might and Magic 9/Saves/5/a.hdr", "save:2:C/1/2/3/4/5/6/b.hdr"}
            << QStringList{"C/Games/GOG/Might and Magic 9/Saves/5/a.hdr"}
            << "C/Games/GOG/Might and Magic 9/Saves/5/a.hdr" << true;
        QTest::newRow("on a drive, an image's header, a cut-short save and unnamed parties are not savegames")
            << QStringList{"image:C/Games/sky.hdr", "short:C/Games/short.hdr", "zeros:C/Games/zeros.hdr",
                           "garbled:C/Games/garbled.hdr"}
            << QStringList{} << "" << true;
        // The path in the file continues with \D\SteamLibrary, which names folders only on
        // Windows. D is not among the drives this test hands over, so the library can be reached
        // by way of the settings file alone.
        if (OnWindows)
            QTest::newRow("a Steam library on another disk, named in libraryfolders.vdf")
                << QStringList{"file:C/Program Files (x86)/Steam/steamapps/libraryfolders.vdf="
                               "\"libraryfolders\" { \"1\" { \"path\" \"@ROOT@\\\\D\\\\SteamLibrary\" } }",
                               "save:1:D/SteamLibrary/steamapps/common/Might and Magic 9/Saves/a.hdr"}
                << QStringList{"D/SteamLibrary/steamapps/common/Might and Magic 9/Saves/a.hdr"}
                << "D/SteamLibrary/steamapps/common/Might and Magic 9/Saves/a.hdr" << true;
    }
    // The rows below build Linux homes, several of them with symbolic links or Unix permissions,
    // and are left out on Windows.
    if (OnWindows)
        return;

    QTest::newRow("Wine's default prefix")
        << QStringList{"save:1:home/.wine/" + gog + "save000.hdr"} << QStringList{"home/.wine/" + gog + "save000.hdr"}
        << "home/.wine/" + gog + "save000.hdr" << false;
    // Written 40, 10, 30 and 20 minutes ago, so b, d, c, a is expected: the times are compared
    // across all places, not within each one.
    QTest::newRow("newest first over Wine, Proton, Flatpak Steam and Bottles")
        << QStringList{"save:40:home/.wine/" + gog + "a.hdr",
                       "save:10:home/.local/share/Steam/steamapps/compatdata/123/pfx/" + gog + "b.hdr",
                       "save:30:home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/MM9/Saves/c.hdr",
                       "save:20:home/.local/share/bottles/bottles/Games/" + gog + "d.hdr"}
        << QStringList{"home/.local/share/Steam/steamapps/compatdata/123/pfx/" + gog + "b.hdr",
                       "home/.local/share/bottles/bottles/Games/" + gog + "d.hdr",
                       "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/common/MM9/Saves/c.hdr",
                       "home/.wine/" + gog + "a.hdr"}
        << "home/.local/share/Steam/steamapps/compatdata/123/pfx/" + gog + "b.hdr" << false;
    // Both names are usual places. The savegame is reported once, under the folder's real name and
    // not by way of the link.
    QTest::newRow("~/.steam/steam is the same library as ~/.local/share/Steam: listed once")
        << QStringList{"link:home/.steam/steam=../.local/share/Steam",
                       "save:1:home/.local/share/Steam/steamapps/common/MM9/Saves/a.hdr"}
        << QStringList{"home/.local/share/Steam/steamapps/common/MM9/Saves/a.hdr"}
        << "home/.local/share/Steam/steamapps/common/MM9/Saves/a.hdr" << false;
    // Here "\\n" is turned into a line's end by THome while "\t" is a real tab already, so the
    // file gets the layout Steam writes. The card lies outside the home and is found only through
    // this file.
    QTest::newRow("an SD card's Steam library, named in libraryfolders.vdf")
        << QStringList{"file:home/.local/share/Steam/steamapps/libraryfolders.vdf="
                       "\"libraryfolders\"\\n{\\n\t\"0\"\\n\t{\\n\t\t\"path\"\t\t\"@ROOT@/media/sd\"\\n\t}\\n}",
                       "save:1:media/sd/steamapps/compatdata/9/pfx/" + gog + "a.hdr"}
        << QStringList{"media/sd/steamapps/compatdata/9/pfx/" + gog + "a.hdr"}
        << "media/sd/steamapps/compatdata/9/pfx/" + gog + "a.hdr" << false;
    // The quotes belong to the file's syntax and must not end up in the path. The second savegame
    // is named in no settings: ~/Games is searched in any case.
    QTest::newRow("Lutris's prefix named in its game's settings, and its ~/Games")
        << QStringList{"file:home/.config/lutris/games/mm9-1.yml=game:\\n  exe: mm9.exe\\n  prefix: '@ROOT@/lutris/mm9'\\n",
                       "save:2:lutris/mm9/" + gog + "a.hdr", "save:1:home/Games/might-and-magic-9/" + gog + "b.hdr"}
        << QStringList{"home/Games/might-and-magic-9/" + gog + "b.hdr", "lutris/mm9/" + gog + "a.hdr"}
        << "home/Games/might-and-magic-9/" + gog + "b.hdr" << false;
    // The settings lie deep in the Flatpak's own tree, yet "~" in them stands for the user's home:
    // "~/GOG/Might and Magic 9" has to lead to home/GOG.
    QTest::newRow("Heroic's prefix and installed game, from its Flatpak settings")
        << QStringList{"file:home/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/1207658.json="
                       "{\"1207658\": {\"winePrefix\": \"@ROOT@/heroic/prefix\", \"wineVersion\": {}}}",
                       "file:home/.var/app/com.heroicgameslauncher.hgl/config/heroic/gog_store/installed.json="
                       "{\"installed\": [{\"install_path\": \"~/GOG/Might and Magic 9\"}]}",
                       "save:2:heroic/prefix/drive_c/users/steamuser/a.hdr",
                       "save:1:home/GOG/Might and Magic 9/Saves/b.hdr"}
        << QStringList{"home/GOG/Might and Magic 9/Saves/b.hdr", "heroic/prefix/drive_c/users/steamuser/a.hdr"}
        << "home/GOG/Might and Magic 9/Saves/b.hdr" << false;
    QTest::newRow("Heroic installing right into ~/")
        << QStringList{"file:home/.config/heroic/config.json={\"defaultSettings\": {\"defaultInstallPath\": \"~/\"}}",
                       "save:1:home/Might and Magic 9/Saves/a.hdr"}
        << QStringList{"home/Might and Magic 9/Saves/a.hdr"} << "home/Might and Magic 9/Saves/a.hdr" << false;
    // elsewhere/prefix is handed over as $WINEPREFIX for every Linux row, but only this one puts
    // files there. In the others it is a place that does not exist, which the search has to bear.
    QTest::newRow("$WINEPREFIX, winetricks, CrossOver and PlayOnLinux prefixes")
        << QStringList{"save:4:elsewhere/prefix/" + gog + "a.hdr",
                       "save:3:home/.local/share/wineprefixes/mm9/" + gog + "b.hdr",
                       "save:2:home/.cxoffice/MM9/" + gog + "c.hdr",
                       "save:1:home/.PlayOnLinux/wineprefix/MM9/" + gog + "d.hdr"}
        << QStringList{"home/.PlayOnLinux/wineprefix/MM9/" + gog + "d.hdr", "home/.cxoffice/MM9/" + gog + "c.hdr",
                       "home/.local/share/wineprefixes/mm9/" + gog + "b.hdr", "elsewhere/prefix/" + gog + "a.hdr"}
        << "home/.PlayOnLinux/wineprefix/MM9/" + gog + "d.hdr" << false;
    // garbled.HDR and real.Hdr show that the ending counts in any case of letters: the first is
    // refused for its contents, the second is listed.
    QTest::newRow("an image's header, a cut-short save and unnamed parties are not savegames")
        << QStringList{"image:home/.wine/drive_c/Photos/sky.hdr", "short:home/.wine/" + gog + "short.hdr",
                       "zeros:home/.wine/" + gog + "zeros.hdr", "garbled:home/.wine/" + gog + "garbled.HDR",
                       "save:1:home/.wine/" + gog + "real.Hdr"}
        << QStringList{"home/.wine/" + gog + "real.Hdr"} << "home/.wine/" + gog + "real.Hdr" << false;
    // From home/.wine/drive_c, ../../../outside leads to the folder "outside" beside home.
    // Followed, the loop would lead back into the prefix, and z: would take the search through the
    // whole system.
    QTest::newRow("links are not followed: a loop, the prefix's z: drive, a link to a save elsewhere")
        << QStringList{"link:home/.wine/drive_c/loop=..", "link:home/.wine/dosdevices/z:=/",
                       "link:home/.wine/drive_c/Outside=../../../outside", "save:2:outside/a.hdr",
                       "link:home/.wine/drive_c/b.hdr=../../../outside/a.hdr", "save:1:home/.wine/" + gog + "c.hdr"}
        << QStringList{"home/.wine/" + gog + "c.hdr"} << "home/.wine/" + gog + "c.hdr" << false;
    // Counted from the prefix home/.wine, drive_c is the first level and the folder named 9 the
    // tenth, so d.hdr is found. c.hdr lies in the eleventh and is not.
    QTest::newRow("a prefix's windows and ProgramData folders, and what lies too deep, are passed over")
        << QStringList{"save:1:home/.wine/drive_c/windows/temp/a.hdr", "save:2:home/.wine/drive_c/ProgramData/b.hdr",
                       "save:3:home/.wine/drive_c/1/2/3/4/5/6/7/8/9/10/c.hdr",
                       "save:4:home/.wine/drive_c/1/2/3/4/5/6/7/8/9/d.hdr"}
        << QStringList{"home/.wine/drive_c/1/2/3/4/5/6/7/8/9/d.hdr"} << "home/.wine/drive_c/1/2/3/4/5/6/7/8/9/d.hdr" << false;
    // The names Windows and Users are special only under a drive's root or in a prefix. ~/Games is
    // neither, so games kept in folders of these names are still found.
    QTest::newRow("folders named like Windows' own are searched in a place that is no drive")
        << QStringList{"save:1:home/Games/Windows/a.hdr", "save:2:home/Games/Users/b.hdr"}
        << QStringList{"home/Games/Windows/a.hdr", "home/Games/Users/b.hdr"} << "home/Games/Windows/a.hdr" << false;
    // e is one second newer and comes first. c and d have the same time, and their names decide,
    // although d was built first. Without this rule the order could change from one run to the
    // next.
    QTest::newRow("written at the same time: by name")
        << QStringList{"save:70s:home/.wine/" + gog + "d.hdr", "save:70s:home/.wine/" + gog + "c.hdr",
                       "save:69s:home/.wine/" + gog + "e.hdr"}
        << QStringList{"home/.wine/" + gog + "e.hdr", "home/.wine/" + gog + "c.hdr", "home/.wine/" + gog + "d.hdr"}
        << "home/.wine/" + gog + "e.hdr" << false;
    // "m.yml" is the shortest name that still has something before the ending; the next row tries
    // a name that has nothing there.
    QTest::newRow("a launcher's settings file with a one-letter name")
        << QStringList{"file:home/.config/lutris/games/m.yml=game:\\n  prefix: '@ROOT@/lutris/mm9'\\n",
                       "save:1:lutris/mm9/" + gog + "a.hdr"}
        << QStringList{"lutris/mm9/" + gog + "a.hdr"} << "lutris/mm9/" + gog + "a.hdr" << false;
    // Lutris and Heroic name a game's settings after the game: a file of
    // only the extension belongs to no game.
    QTest::newRow("a settings file named only .yml or .json is no game's")
        << QStringList{"file:home/.config/lutris/games/.yml=game:\\n  prefix: '@ROOT@/lutris/mm9'\\n",
                       "file:home/.config/heroic/GamesConfig/.json={\"1\": {\"winePrefix\": \"@ROOT@/heroic/prefix\"}}",
                       "save:1:lutris/mm9/" + gog + "a.hdr", "save:2:heroic/prefix/" + gog + "b.hdr"}
        << QStringList{} << "" << false;
    QTest::newRow("a folder nobody may read is passed over quietly")
        << QStringList{"locked:home/.wine/drive_c/private", "save:1:home/.wine/" + gog + "a.hdr"}
        << QStringList{"home/.wine/" + gog + "a.hdr"} << "home/.wine/" + gog + "a.hdr" << false;
    QTest::newRow("an empty home") << QStringList{} << QStringList{} << "" << false;
}

void TestSavegameSearch::findsWhatTheGameWrote()
{
    QFETCH(QStringList, home);
    QFETCH(QStringList, found);
    QFETCH(QString, newest);
    QFETCH(bool, windowsPlaces);

    const QString root = dir_->path();
    THome built(root);
    built.Build(home);
    // A failed step has ended Build but not this function. Going on would search a half-built home
    // and hide the real cause behind a second failure.
    if (QTest::currentTestFailed())
        return;

    std::vector<savegamesearch::TPlace> places;
    if (windowsPlaces) {
        // Describes a Windows system whose drive, Program Files and user folders all lie in the
        // temporary folder, so the search never looks at the machine's real ones.
        os::TWindowsFacts facts;
        // A drive's root is given with its separator at the end, as in C:\.
        facts.fixedDrives = {built.Native("C") + QDir::separator().toLatin1()};
        facts.programFiles = {built.Native("C/Program Files (x86)")};
        facts.localAppData = built.Native("C/Users/player/AppData/Local");
        facts.steamPaths = {built.Native("C/Program Files (x86)/Steam")};
        places = savegamesearch::WindowsPlaces(facts);
    } else {
        os::TLinuxFacts facts;
        facts.home = built.Native("home");
        facts.winePrefix = built.Native("elsewhere/prefix");
        facts.dataHome = facts.home + "/.local/share";
        facts.configHome = facts.home + "/.config";
        places = savegamesearch::LinuxPlaces(facts);
    }
    const savegamesearch::TSearchResult result = savegamesearch::Search(places);

    // Back to names relative to root, as the rows write them.
    const QString resolvedRoot = QString::fromStdString(os::ResolvedFolder(root.toStdString()).value());
    // The search reports resolved paths, and the temporary folder may itself be reached through a
    // link. Cutting the unresolved root off would then take the wrong number of characters.
    const auto relative = [&](const std::string &path) {
        return QDir::fromNativeSeparators(QString::fromStdString(path)).mid(QDir::fromNativeSeparators(resolvedRoot).size() + 1);
    };
    QStringList listed;
    for (const TSavegame &savegame : result.savegames)
        listed << relative(savegame.path) + (!savegame.shadowedBy.empty() ? " (shadowed)"
                                             : !savegame.shadows.empty()  ? " (the game's)"
                                                                          : "");
    QCOMPARE(listed, found);
    // Null when there is no savegame to offer; the comparison below and the check of its party
    // both allow for that.
    const TSavegame *picked = savegamesearch::Newest(result);
    QCOMPARE(picked ? relative(picked->path) : QString(), newest);
    if (picked)
        QVERIFY(savegamesearch::LooksLikeParty(picked->party));
}

// The places follow the environment (and on Windows the system's drives
// and registry): pointed at a temporary folder, they lie in it.
void TestSavegameSearch::usualPlacesComeFromTheSystem()
{
    const QString root = QDir::toNativeSeparators(dir_->path());
    // Compares spellings exactly, without resolving links or folding case, so the paths asked for
    // must be put together with the system's own separators.
    const auto has = [](const std::vector<savegamesearch::TPlace> &places, const QString &path) {
        return std::find_if(places.begin(), places.end(), [&](const savegamesearch::TPlace &place) {
                   return QString::fromStdString(place.path) == path;
               }) != places.end();
    };
    if (OnWindows) {
        // Environment variables belong to the whole process and outlive this function. A test
        // added later that calls UsualPlaces has to set each one it depends on.
        qputenv("LOCALAPPDATA", (root + "\\Local").toUtf8());
        qputenv("ProgramFiles(x86)", (root + "\\Program Files (x86)").toUtf8());
        const std::vector<savegamesearch::TPlace> places = savegamesearch::UsualPlaces();
        const auto programFiles = std::find_if(places.begin(), places.end(), [&](const savegamesearch::TPlace &place) {
            return QString::fromStdString(place.path) == root + "\\Program Files (x86)";
        });
        QVERIFY(programFiles != places.end());
        // This name is what ties the folder to its copy below VirtualStore; without it the search
        // could not pair the two.
        QCOMPARE(programFiles->virtualStoreName, std::string("Program Files (x86)"));
        QVERIFY(has(places, root + "\\Local\\VirtualStore"));
        return;
    }
    qputenv("HOME", (root + "/home").toUtf8());
    qputenv("WINEPREFIX", (root + "/prefix").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    // Single prefixes are found by listing wineprefixes, so this one must exist before UsualPlaces
    // is called. .wine, Games and $WINEPREFIX are named whether they exist or not: none of them
    // has been made here.
    QVERIFY(QDir().mkpath(root + "/data/wineprefixes/mm9"));
    const std::vector<savegamesearch::TPlace> places = savegamesearch::UsualPlaces();
    QVERIFY(has(places, root + "/prefix"));
    QVERIFY(has(places, root + "/home/.wine"));
    QVERIFY(has(places, root + "/data/wineprefixes/mm9"));
    QVERIFY(has(places, root + "/home/Games"));
    // Without XDG_CONFIG_HOME, or with a relative one, which the launchers
    // pass over, Lutris keeps its settings under ~/.config.
    QVERIFY(QDir().mkpath(root + "/home/.config/lutris/games"));
    const QByteArray settings = ("game:\n  prefix: " + root + "/lutris/mm9\n").toUtf8();
    writeBytes((root + "/home/.config/lutris/games/mm9.yml").toStdString(), Bytes(settings.begin(), settings.end()));
    // Calls UsualPlaces afresh, since the settings file was written after the first call. The
    // prefix it names need not exist to be listed.
    QVERIFY(has(savegamesearch::UsualPlaces(), root + "/lutris/mm9"));
    // "config" is relative and would depend on the folder the program was started in. It has to be
    // treated like a missing value, so the settings in ~/.config are still the ones read.
    qputenv("XDG_CONFIG_HOME", "config");
    QVERIFY(has(savegamesearch::UsualPlaces(), root + "/lutris/mm9"));
    qunsetenv("XDG_CONFIG_HOME");
}

// The text column holds a settings file byte for byte, and the folders are expected in the order
// the text names them. These functions only read: a "~" is returned as it stands and is expanded
// later, when the places are put together.
void TestSavegameSearch::launcherSettingsNameTheirFolders_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("folders");

    // The numbers under "apps" and the "label" stand between the two paths and must not be taken
    // for folders.
    QTest::newRow("Steam on Linux, two libraries")
        << "vdf"
        << QByteArray("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/deck/.local/share/Steam\"\n"
                      "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n\t\"1\"\n\t{\n"
                      "\t\t\"path\"\t\t\"/run/media/mmcblk0p1\"\n\t\t\"label\"\t\t\"\"\n\t}\n}\n")
        << QStringList{"/home/deck/.local/share/Steam", "/run/media/mmcblk0p1"};
    // Four backslashes in this source are two in the file, and those are one in the path.
    QTest::newRow("Steam on Windows, backslashes escaped")
        << "vdf" << QByteArray("\"libraryfolders\" { \"1\" { \"path\" \"D:\\\\SteamLibrary\" } }")
        << QStringList{"D:\\SteamLibrary"};
    // "other: prefix: no" holds the word prefix inside a value, and only a line whose key is
    // prefix counts. A plain null is YAML's way of giving no value, not a folder named null.
    QTest::newRow("Lutris, quoted and plain, a null prefix left out")
        << "yml" << QByteArray("game:\n  exe: /x/mm9.exe\n  prefix: \"/home/p/Games/mm9\"\nsystem: {}\n"
                               "wine:\n  prefix: ~/Games/other\n  other: prefix: no\n  prefix: null\n")
        << QStringList{"/home/p/Games/mm9", "~/Games/other"};
    // Heroic writes its settings pretty-printed; another writer may put a
    // value on the line after its key.
    QTest::newRow("Heroic, a value on the line after its key")
        << "json" << QByteArray("{\n  \"winePrefix\":\r\n\t \"/home/p/Prefixes/mm9\"\n}\n")
        << QStringList{"/home/p/Prefixes/mm9"};
    // The last member has "winePrefix" as its value, which must not pass for a key. The expected
    // text is written in two pieces because the f of "fixes" is a hex digit and would be read as
    // part of \xa9.
    QTest::newRow("Heroic, escapes and other keys")
        << "json"
        << QByteArray("{\"settings\": {\"defaultInstallPath\": \"/home/p/Games/Heroic\", \"winePrefix\": "
                      "\"/home/p/Pr\\u00e9fixes/d\\\"q\"}, \"install_path\": \"\", \"title\": \"winePrefix\"}")
        << QStringList{"/home/p/Games/Heroic", QString::fromUtf8("/home/p/Pr\xc3\xa9"
                                                                 "fixes/d\"q")};
    QTest::newRow("Heroic, every short escape of JSON")
        << "json" << QByteArray(R"({"winePrefix": "/p/\b\f\n\r\t\/\\\""})")
        << QStringList{"/p/\b\f\n\r\t/\\\""};
    // A string without its closing quote yields nothing. Its beginning, /home/p/Ga, would name a
    // folder nobody meant.
    QTest::newRow("a settings file cut short") << "json" << QByteArray("{\"winePrefix\": \"/home/p/Ga") << QStringList{};
    // Takes both sides of each border: U+007F is one byte, U+0080 and U+07FF are two, U+0800 and
    // U+FFFF three. The last two escapes bring in A and F in both cases.
    QTest::newRow("Heroic, escapes at each length of UTF-8, hex digits in either case")
        << "json" << QByteArray("{\"winePrefix\": \"\\u007F\\u0080\\u07fF\\u0800\\uFfFf\\u00Af\\u0aFA\"}")
        << QStringList{QString::fromUtf8("\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xc2\xaf\xe0\xab\xba")};
    // The system ends a path at U+0000: "/\u0000x" would name the root.
    QTest::newRow("Heroic, a path with U+0000 in it names no folder")
        << "json" << QByteArray("{\"winePrefix\": \"/\\u0000x\", \"install_path\": \"/ok\"}") << QStringList{"/ok"};
    // Just outside the digits and letters a hex digit may be: no escape, the
    // text as it stands.
    QTest::newRow("Heroic, \\u without four hex digits")
        << "json" << QByteArray("{\"winePrefix\": \"\\u00G0\\u00g0\\u00/0\\u00:0\\u00@0\\u00`0\"}")
        << QStringList{"u00G0u00g0u00/0u00:0u00@0u00`0"};
    QTest::newRow("a settings file cut short after a key") << "json" << QByteArray("{\"winePrefix\": ") << QStringList{};
    // A parser that takes four digits without asking how many are left would read past the end of
    // the text, which the test places right before a barred page.
    QTest::newRow("a settings file cut short three hex digits into an escape")
        << "json" << QByteArray("{\"winePrefix\": \"/p/\\u00e") << QStringList{};
    // D83C gives 0x3C and DFAE gives 0x3AE, so the pair means 0x10000 + 0x3C * 0x400 + 0x3AE =
    // U+1F3AE, four bytes in UTF-8.
    QTest::newRow("Heroic, a character past U+FFFF as a pair of escapes")
        << "json" << QByteArray("{\"winePrefix\": \"/home/p/\\ud83c\\udfae\"}")
        << QStringList{QString::fromUtf8("/home/p/\xf0\x9f\x8e\xae")};
    // The ends of the range: D800 with DC00 is U+10000, and DBFF with DFFF is U+10FFFF, the last
    // code point there is.
    QTest::newRow("Heroic, the first and the last pair")
        << "json" << QByteArray("{\"winePrefix\": \"/p/\\ud800\\udc00\", \"install_path\": \"/q/\\udbff\\udfff\"}")
        << QStringList{QString::fromUtf8("/p/\xf0\x90\x80\x80"), QString::fromUtf8("/q/\xf4\x8f\xbf\xbf")};
    // A half without its partner is kept as the code point it names.
    QTest::newRow("Heroic, halves that make no pair")
        << "json"
        << QByteArray("{\"winePrefix\": \"/a/\\udbff\\ue000\", \"install_path\": \"/b/\\ud800\\udbff\", "
                      "\"defaultWinePrefix\": \"/c/\\udc00\\udc00\", \"defaultInstallPath\": \"/d/\\ud7ff\\udc00\"}")
        << QStringList{QString::fromUtf8("/a/\xed\xaf\xbf\xee\x80\x80"), QString::fromUtf8("/b/\xed\xa0\x80\xed\xaf\xbf"),
                       QString::fromUtf8("/c/\xed\xb0\x80\xed\xb0\x80"), QString::fromUtf8("/d/\xed\x9f\xbf\xed\xb0\x80")};
    QTest::newRow("Lutris, an empty file") << "yml" << QByteArray() << QStringList{};
    // The length must be given, because without it QByteArray would stop at the zero byte. It
    // counts the whole text, 6 + 14 + 6 + 14 = 40 bytes, and has to change along with it.
    QTest::newRow("Lutris, a prefix with a NUL byte names no folder")
        << "yml" << QByteArray("game:\n  prefix: /\0x\nwine:\n  prefix: /ok\n", 40) << QStringList{"/ok"};
    QTest::newRow("Lutris, an empty quoted prefix left out")
        << "yml" << QByteArray("game:\n  prefix: ''\nwine:\n  prefix: \"\"\n") << QStringList{};
    // The carriage return belongs to the line's end; kept in the path, it would name a folder that
    // does not exist.
    QTest::newRow("Lutris, Windows line ends")
        << "yml" << QByteArray("game:\r\n  prefix: /home/p/Games/mm9\r\n") << QStringList{"/home/p/Games/mm9"};
}

void TestSavegameSearch::launcherSettingsNameTheirFolders()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, folders);
#ifndef Q_OS_WIN
    // Every text ends where memory does, so that a read past its end shows.
    const TTextAtPageEnd atPageEnd(text);
    // Without its pages the view would be null and the parser would be given an empty text, so the
    // row fails here instead.
    QVERIFY(atPageEnd.Ready());
    const std::string_view settings = atPageEnd.View();
#else
    const std::string_view settings(text.data(), std::size_t(text.size()));
#endif
    // Any kind other than vdf and yml goes to the Heroic parser, so a misspelt one in a row would
    // be tested as JSON.
    const std::vector<std::string> found = kind == "vdf"   ? launcherconfig::SteamLibraryPaths(settings)
                                           : kind == "yml" ? launcherconfig::LutrisPrefixes(settings)
                                                           : launcherconfig::HeroicPaths(settings);
    QStringList listed;
    for (const std::string &folder : found)
        listed << QString::fromStdString(folder);
    QCOMPARE(listed, folders);
}

void TestSavegameSearch::partiesOfEveryEditionAreParties_data()
{
    QTest::addColumn<TNames>("names");
    QTest::addColumn<bool>("party");
    const QByteArray a = "Aria";
    QTest::newRow("Czech, with bytes 1252 leaves undefined") << CzechParty << true;
    QTest::newRow("Russian") << RussianParty << true;
    QTest::newRow("Greek") << GreekParty << true;
    // Some names are written in pieces because a hex escape runs on as long as hex digits follow:
    // "\xF0a" would be one character, not the byte F0 and an a.
    QTest::newRow("Turkish") << TNames{"\xDE\xFCkr\xFC", "A\xF0"
                                                         "a",
                                       "\xDD"
                                       "pek",
                                       "\xC7"
                                       "a\xF0"
                                       "la"}
                             << true;
    QTest::newRow("every byte from 0x80 up is some code page's letter")
        << TNames{"\x80\x81\x9F", "\xA0", "\xFF", a} << true;
    // 64 bytes is the longest name accepted; the last row, one byte longer, has to be refused.
    QTest::newRow("a name of 64 bytes") << TNames{QByteArray(64, 'x'), a, a, a} << true;
    // The search's results are printed to a terminal, where an escape byte could start a control
    // sequence instead of being shown.
    QTest::newRow("an escape byte") << TNames{a, "Ar\x1B"
                                                 "ia",
                                              a, a}
                                    << false;
    // 0x7F lies above the printable ASCII characters, so a check that refuses only the bytes below
    // the space would let it through.
    QTest::newRow("DEL") << TNames{a, a, "Ari\x7F", a} << false;
    QTest::newRow("an empty name") << TNames{a, a, a, ""} << false;
    QTest::newRow("65 bytes and no end") << TNames{QByteArray(65, 'x'), a, a, a} << false;
}

void TestSavegameSearch::partiesOfEveryEditionAreParties()
{
    QFETCH(TNames, names);
    QFETCH(bool, party);
    TCharacterTable table;
    for (std::size_t k = 0; k < CharacterCount; ++k)
        std::copy_n(names[k].begin(), std::min<qsizetype>(names[k].size(), NameLength), table[k].Name.begin());
    QCOMPARE(savegamesearch::LooksLikeParty(table), party);
}

// VirtualStore mirrors a Program Files folder under its last name, however
// the system spells the folder.
void TestSavegameSearch::virtualStoreMirrorsProgramFilesUnderItsLastName_data()
{
    QTest::addColumn<QString>("programFiles");
    QTest::addColumn<QString>("mirrored");
    QTest::newRow("a full name") << "/C/Program Files (x86)"
                                 << "Program Files (x86)";
    // What follows the last separator here is nothing at all, so the separators at the end have to
    // be taken off before the last name is looked for.
    QTest::newRow("a separator at the end") << "/C/Program Files/"
                                            << "Program Files";
    QTest::newRow("a name without a folder") << "Program Files"
                                             << "Program Files";
}

void TestSavegameSearch::virtualStoreMirrorsProgramFilesUnderItsLastName()
{
    QFETCH(QString, programFiles);
    QFETCH(QString, mirrored);
    os::TWindowsFacts facts;
    facts.programFiles = {QDir::toNativeSeparators(programFiles).toStdString()};
    const std::vector<savegamesearch::TPlace> places = savegamesearch::WindowsPlaces(facts);
    // The other facts are left empty and must add no places, so that places[0] is sure to be the
    // Program Files folder.
    QCOMPARE(places.size(), 1u);
    QCOMPARE(QString::fromStdString(places[0].virtualStoreName), mirrored);
}

// A folder named twice is searched once, with what either naming says of
// it: VirtualStore named plainly as well (a second spelling, a Steam library
// kept there) still pairs its copies with Program Files, in either order.
void TestSavegameSearch::aFolderNamedTwiceKeepsWhatEitherNameSays_data()
{
    QTest::addColumn<bool>("plainFirst");
    QTest::newRow("VirtualStore named plainly, then as VirtualStore") << true;
    QTest::newRow("VirtualStore named as VirtualStore, then plainly") << false;
}

void TestSavegameSearch::aFolderNamedTwiceKeepsWhatEitherNameSays()
{
    QFETCH(bool, plainFirst);
    const QString programFiles = "C/Program Files (x86)";
    const QString virtualStore = "C/Users/player/AppData/Local/VirtualStore";
    THome built(dir_->path());
    // The copy is the newer file by a minute, which fixes the order of the results: the copy has
    // index 0 and the shadowed file index 1.
    built.Build({"save:2:" + programFiles + "/MM9/a.hdr", "save:1:" + virtualStore + "/Program Files (x86)/MM9/a.hdr"});
    if (QTest::currentTestFailed())
        return;

    // The places are put together by hand here, not by WindowsPlaces, so that the test decides
    // which naming of the folder comes first.
    savegamesearch::TPlace mirrored;
    mirrored.path = built.Native(programFiles);
    mirrored.virtualStoreName = "Program Files (x86)";
    savegamesearch::TPlace plain;
    plain.path = built.Native(virtualStore);
    savegamesearch::TPlace store = plain;
    store.virtualStore = true;
    // Program Files leads in both orders; only the two namings of VirtualStore change places. If
    // the first naming simply won, the plain one would lose the pairing; if the last did, the
    // other order would.
    const savegamesearch::TSearchResult result =
        savegamesearch::Search(plainFirst ? std::vector{mirrored, plain, store} : std::vector{mirrored, store, plain});

    // Three places name two folders. A folder searched twice would show here as a third entry, and
    // below as a copy listed twice.
    QCOMPARE(result.searched.size(), std::size_t(2));
    QCOMPARE(result.savegames.size(), std::size_t(2));
    // Newest first: the copy, then the file it shadows.
    QCOMPARE(QString::fromStdString(result.savegames[1].shadowedBy), QString::fromStdString(result.savegames[0].path));
}

// A drive's root named plainly as well (a folder given by hand) still
// passes over the system's folders, in either order.
void TestSavegameSearch::aDriveNamedTwiceIsStillSearchedAsADrive_data()
{
    QTest::addColumn<bool>("plainFirst");
    QTest::newRow("a drive named plainly, then as a drive") << true;
    QTest::newRow("a drive named as a drive, then plainly") << false;
}

void TestSavegameSearch::aDriveNamedTwiceIsStillSearchedAsADrive()
{
    QFETCH(bool, plainFirst);
    THome built(dir_->path());
    // The file in Windows/Temp is a proper savegame, so it stays out only if the folder is still
    // treated as a drive's.
    built.Build({"save:2:C/Windows/Temp/a.hdr", "save:1:C/Games/b.hdr"});
    if (QTest::currentTestFailed())
        return;

    savegamesearch::TPlace plain;
    plain.path = built.Native("C");
    savegamesearch::TPlace drive = plain;
    drive.driveRoot = true;
    // A drive's root is searched less deep than other places, so its depth has to be set along
    // with the flag, as for a drive the system reports.
    drive.depth = savegamesearch::DriveRootDepth;
    const savegamesearch::TSearchResult result =
        savegamesearch::Search(plainFirst ? std::vector{plain, drive} : std::vector{drive, plain});

    QCOMPARE(result.searched.size(), std::size_t(1));
    QCOMPARE(result.savegames.size(), std::size_t(1));
    // Only the end is compared, because the result carries the resolved name of the temporary
    // folder, which may differ from dir_->path().
    QVERIFY(QDir::fromNativeSeparators(QString::fromStdString(result.savegames[0].path)).endsWith("/C/Games/b.hdr"));
}

void TestSavegameSearch::summaryNamesTheClass_data()
{
    QTest::addColumn<quint32>("classIndex");
    QTest::addColumn<QString>("summary");
    QTest::newRow("the first class") << 0u << "Ari (Fighter, level 12)";
    QTest::newRow("the last class") << 13u << "Ari (Druid, level 12)";
    // 13 is the last class that has a name. An index beyond it comes from the savegame's bytes and
    // must be shown as a number, not used to look up a name.
    QTest::newRow("one past the classes: its number") << 14u << "Ari (class 14, level 12)";
}

void TestSavegameSearch::summaryNamesTheClass()
{
    QFETCH(quint32, classIndex);
    QFETCH(QString, summary);
    TCharacter character;
    const std::string_view name = "Ari";
    // Copies the three letters without a terminating zero, so the name ends properly only because
    // a new TCharacter's Name starts out as zeros.
    std::copy(name.begin(), name.end(), character.Name.begin());
    character.ClassIndex = classIndex;
    character.Level = 12;
    QCOMPARE(QString::fromStdString(savegamesearch::CharacterSummary(character, 1252)), summary);
}

void TestSavegameSearch::aListingSaysWhetherTheFolderCouldBeListed_data()
{
    QTest::addColumn<QString>("entry"); // what "place" is: folder, file, link (to a folder) or missing
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("found");
    // The names are expected in sorted order, each with the kind that ListFolder passed along.
    QTest::newRow("a folder") << "folder" << true << QStringList{"a.hdr: file", "sub: folder"};
    QTest::newRow("nothing there") << "missing" << false << QStringList{};
    QTest::newRow("a file") << "file" << false << QStringList{};
#ifndef Q_OS_WIN
    // Each entry's kind is then asked of the entry itself.
    QTest::newRow("a folder whose listing has no entry types")
        << "folder without types" << true << QStringList{"a.hdr: file", "sub: folder"};
    // A folder is entered only as itself, never through a link.
    QTest::newRow("a link to a folder") << "link" << false << QStringList{};
#endif
}

// A caller tells an empty folder from one it could not read by the answer:
// a place that cannot be listed answers false and names nothing.
void TestSavegameSearch::aListingSaysWhetherTheFolderCouldBeListed()
{
    QFETCH(QString, entry);
    QFETCH(bool, listed);
    QFETCH(QStringList, found);
    // Every row builds this folder, and then "place" is made from it, linked to it, or written as
    // a file. For "missing" no branch applies and "place" never comes to exist.
    const QString folder = dir_->filePath("folder");
    QVERIFY(QDir().mkpath(folder + "/sub"));
    writeBytes((folder + "/a.hdr").toStdString(), Bytes(4, 0));
    const QString place = dir_->filePath("place");
    // Takes in the row without entry types as well, which needs the same folder and differs only
    // in how it is listed.
    if (entry.startsWith("folder"))
        QVERIFY(QDir().rename(folder, place));
    else if (entry == "file")
        writeBytes(place.toStdString(), Bytes(4, 0));
    else if (entry == "link")
        QVERIFY(QFile::link(folder, place));
    QStringList names;
#ifndef Q_OS_WIN
    // Set only now, when the folder is ready, so that nothing but the listing itself meets the
    // changed entries.
    hideEntryTypes = entry == "folder without types";
#endif
    const bool answer = os::ListFolder(QDir::toNativeSeparators(place).toStdString(), [&](std::string_view name, os::TEntryKind kind) {
        // The name is copied at once, since the view need not outlive the call it came with.
        names << QString::fromUtf8(name.data(), qsizetype(name.size())) +
                     (kind == os::TEntryKind::Folder ? ": folder" : kind == os::TEntryKind::File ? ": file"
                                                                                                 : ": other");
    });
#ifndef Q_OS_WIN
    // Cleared before the comparisons: a failed QCOMPARE leaves the function, and the flag would
    // stay set for the tests after it.
    hideEntryTypes = false;
#endif
    // The system lists a folder's entries in no promised order.
    names.sort();
    QCOMPARE(answer, listed);
    QCOMPARE(names, found);
}

#ifndef Q_OS_WIN
// A launcher's settings are read whole up to 16 MiB, and not at all past
// that; in a program started with its standard input closed (descriptor 0
// free) and with errno left at EINTR by something before, which only a
// failed request may be judged by.
void TestSavegameSearch::settingsAreReadUpToTheirLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::newRow("empty") << qint64(0) << true;
    // 16 << 20 is 16777216 bytes, exactly the limit handed to ReadWholeFile, which must still be
    // read; one byte more must not.
    QTest::newRow("16 MiB") << qint64(16 << 20) << true;
    QTest::newRow("a byte more") << qint64((16 << 20) + 1) << false;
}

void TestSavegameSearch::settingsAreReadUpToTheirLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    const std::string path = dir_->filePath("libraryfolders.vdf").toStdString();
    Bytes bytes(std::size_t(size), std::uint8_t(' '));
    // The last byte differs from all the others, so a read that lost it or put something else in
    // its place is noticed.
    if (size > 0)
        bytes.back() = '}';
    writeBytes(path, bytes);
    // The system hands out the lowest free descriptor, so the next file opened may get 0. That is
    // a valid one, and a check for values above 0 would take it for a failure. It holds to the end
    // of the function and so covers the listing too.
    TDescriptorZeroFree zeroFree;
    // Calls that succeed need not clear errno. Code that looks at it without a failure first would
    // take this EINTR for an interrupted call and try again, perhaps for ever.
    errno = EINTR;
    const std::optional<std::string> text = os::ReadWholeFile(path, 16 << 20);
    QCOMPARE(text.has_value(), read);
    if (read)
        QVERIFY(*text == std::string(bytes.begin(), bytes.end()));
    QStringList names;
    // Set anew, because the read before may have changed it. At the end of a folder readdir
    // returns null and leaves errno alone, so an old value is easily mistaken for an error.
    errno = EINTR;
    QVERIFY(os::ListFolder(dir_->path().toStdString(),
                           [&](std::string_view name, os::TEntryKind) { names << QString::fromUtf8(name.data(), qsizetype(name.size())); }));
    QCOMPARE(names, QStringList{"libraryfolders.vdf"});
}
#endif

// A Russian and a Czech prefix on one machine, and a game in no prefix:
// each savegame in its own prefix's code page, the last in the locale's.
void TestSavegameSearch::eachSavegameIsShownInItsPrefixsCodePage()
{
    // The prefixes and the locale built here have no say in the page on Windows.
    if (OnWindows)
        QSKIP("Windows shows every savegame in its own ANSI code page");
    const QString root = dir_->path();
    const QString saves = "/drive_c/GOG Games/Might and Magic 9/Saves/";
    QVERIFY(makePrefix(root + "/compatdata/1/pfx", 1251));
    QVERIFY(makePrefix(root + "/.wine", 1250));
    QVERIFY(QDir().mkpath(root + "/compatdata/1/pfx" + saves) && QDir().mkpath(root + "/.wine" + saves) &&
            QDir().mkpath(root + "/common/MM9"));
    writeBytes((root + "/compatdata/1/pfx" + saves + "ru.hdr").toStdString(), namedSave(1, RussianParty));
    writeBytes((root + "/.wine" + saves + "cz.hdr").toStdString(), namedSave(2, CzechParty));
    // No folder above this file is a prefix, so there is no registry to ask and the locale has to
    // decide.
    writeBytes((root + "/common/MM9/gr.hdr").toStdString(), namedSave(3, GreekParty));

    // LC_ALL outranks LANG and the other LC_ variables, so the result does not depend on the
    // language of the machine that runs the test.
    qputenv("LC_ALL", "el_GR.UTF-8");
    // Only the common root is handed over: the search itself has to notice for each savegame which
    // prefix it lies in.
    const savegamesearch::TSearchResult result = savegamesearch::Search(savegamesearch::GivenPlaces({root.toStdString()}));
    // Taken back before anything is compared, so that a failure cannot leave the Greek locale to
    // later tests.
    qunsetenv("LC_ALL");
    QStringList shown;
    for (const TSavegame &savegame : result.savegames)
        shown << QFileInfo(QString::fromStdString(savegame.path)).fileName() + ": " +
                     QString::fromStdString(savegamesearch::CharacterSummary(savegame.party[0], savegame.codePage.page))
                         .section(" (", 0, 0) +
                     " from " + QString::fromLatin1(codepage::SourceKey(savegame.codePage.source));
    // The three files are written one right after the other, so their order by time is not fixed;
    // sorted by file name it is.
    shown.sort();
    QCOMPARE(shown, QStringList({QString::fromUtf8("cz.hdr: Šťastný from prefix"),
                                 QString::fromUtf8("gr.hdr: Ελένη from locale"),
                                 QString::fromUtf8("ru.hdr: Алексей from prefix")}));
}

// find prints its lines to a terminal: a party the search takes, whose
// names hold bytes the page leaves undefined, shows them as escapes.
void TestSavegameSearch::searchSaysWhereItStoppedShort_data()
{
    QTest::addColumn<QStringList>("home");
    QTest::addColumn<bool>("driveRoot"); // the place is a Windows drive's root, "C"; otherwise the folder "deep"
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("stoppedAt"); // 0: the search went everywhere

    // The tenth folder below "deep", the last level the search enters in a place that is no drive.
    const QString ten = "deep/1/2/3/4/5/6/7/8/9/10";
    QTest::newRow("a save 10 deep is found, and nothing lies deeper") << QStringList{"save:1:" + ten + "/a.hdr"}
                                                                      << false << 1 << 0;
    // The expected depth is 10, the last level searched, and not 11, where the file lies.
    QTest::newRow("a save 11 deep is not found, and the search says so")
        << QStringList{"save:1:" + ten + "/11/a.hdr"} << false << 0 << 10;
    // The search cannot know that the folder is empty without entering it, so it has to report it
    // although nothing was missed.
    QTest::newRow("an empty folder 11 deep is a folder left unvisited")
        << QStringList{"save:1:" + ten + "/a.hdr", "folder:" + ten + "/11"} << false << 1 << 10;
    // Files on the last level are looked at there; only a folder on that level means that
    // something was left out.
    QTest::newRow("files 10 deep are no folders left unvisited")
        << QStringList{"save:1:" + ten + "/a.hdr", "image:" + ten + "/b.hdr"} << false << 1 << 0;
    QTest::newRow("a drive's root: 5 deep is searched") << QStringList{"folder:C/1/2/3/4/5"} << true << 0 << 0;
    QTest::newRow("a drive's root: 6 deep is not") << QStringList{"folder:C/1/2/3/4/5/6"} << true << 0 << 5;
    // The path below Windows is deeper than the limit. Passing Windows over is intended and must
    // not be reported as stopping short.
    QTest::newRow("a drive's system folders are passed over, not cut short")
        << QStringList{"folder:C/Windows/1/2/3/4/5/6", "folder:C/1"} << true << 0 << 0;
}

// Only a search that left folders below its depth unvisited says so: the
// message that nothing was found then names the depth.
void TestSavegameSearch::searchSaysWhereItStoppedShort()
{
    QFETCH(QStringList, home);
    QFETCH(bool, driveRoot);
    QFETCH(int, found);
    QFETCH(int, stoppedAt);

    THome built(dir_->path());
    built.Build(home);
    if (QTest::currentTestFailed())
        return;
    std::vector<savegamesearch::TPlace> places;
    if (driveRoot) {
        os::TWindowsFacts facts;
        // No other fact is set, so the drive is the only place and the search must report exactly
        // one searched folder.
        facts.fixedDrives = {built.Native("C") + os::Separator};
        places = savegamesearch::WindowsPlaces(facts);
    } else {
        places = savegamesearch::GivenPlaces({built.Native("deep")});
    }
    const savegamesearch::TSearchResult result = savegamesearch::Search(places);
    QCOMPARE(int(result.savegames.size()), found);
    QCOMPARE(result.searched.size(), std::size_t(1));
    if (stoppedAt == 0) {
        QVERIFY(result.stoppedShort.empty());
        return;
    }
    QCOMPARE(result.stoppedShort.size(), std::size_t(1));
    // Both lists must spell the place alike, so that a message can tell which of the searched
    // places was cut short.
    QCOMPARE(result.stoppedShort.front().place, result.searched.front());
    QCOMPARE(result.stoppedShort.front().depth, stoppedAt);
}

void TestSavegameSearch::partyLineShowsNamesAsATerminalCan_data()
{
    QTest::addColumn<TNames>("names");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("first");
    QTest::newRow("the Czech edition's party outside a prefix, in 1252")
        << CzechParty << 1252 << QString::fromUtf8("\xC5\xA0\\u009dastn\xC3\xBD");
    // The a is written \x61 because, as a plain letter, it would be read as one more digit of
    // \xA5.
    QTest::newRow("its own page") << CzechParty << 1250 << QString::fromUtf8("\xC5\xA0\xC5\xA5\x61stn\xC3\xBD");
    // 0x9B opens a control sequence on a terminal that obeys it, and with 2J it would clear the
    // screen. Escaped, the byte is shown as text.
    QTest::newRow("874's undefined 0x9B, a terminal's CSI")
        << TNames{"A\x9B"
                  "2J",
                  "b", "c", "d"}
        << 874 << "A\\u009b2J";
}

void TestSavegameSearch::partyLineShowsNamesAsATerminalCan()
{
    QFETCH(TNames, names);
    QFETCH(int, page);
    QFETCH(QString, first);
    TCharacterTable party;
    // Copied without a limit, so every name in this table must fit into the field.
    for (std::size_t k = 0; k < CharacterCount; ++k)
        std::copy(names[k].begin(), names[k].end(), party[k].Name.begin());
    // No class has this index, so the line shows the number and the test does not depend on any
    // class's name.
    party[0].ClassIndex = 99;
    party[0].Level = 12;
    // The bytes that the page leaves undefined must not have the party refused: it is taken, and
    // only the way it is shown makes them harmless to a terminal.
    QVERIFY(savegamesearch::LooksLikeParty(party));
    QCOMPARE(QString::fromStdString(savegamesearch::CharacterSummary(party[0], page)), first + " (class 99, level 12)");
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The .moc file has
// to be included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSavegameSearch)
#include "tst_savegamesearch.moc"
