// SPDX-License-Identifier: GPL-3.0-or-later
// mm9party end to end: the built binary run on real files in a temporary
// directory, checked byte by byte against the core's sample builder.

#include "partyjson.h"
#include "samplesave.h"
#include "savefixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr std::uint32_t DefaultSeed = 9;

struct TRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

TRun runTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral(MM9PARTY_BINARY), arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

QJsonObject character(const QByteArray &dump, int k)
{
    return QJsonDocument::fromJson(dump).object().value("characters").toArray().at(k).toObject();
}

// Where a field lies in the file, worked out from the block layout itself
// rather than through the walks: block start, then the anchors X (the
// resistances) and Z (the tail after the marker entries).
enum class TAnchor { Block, X, Z };

qint64 fieldOffset(const savegame::TSampleParty &party, int k, TAnchor anchor, int offset)
{
    const std::int64_t start = savegame::BlockOffsets(party)[std::size_t(k)];
    const TCharacter &c = party.table[std::size_t(k)];
    int m = 0;
    for (std::uint32_t word : c.SlotMarkers)
        m += word == 1;
    const qint64 x = 125 + 28 * qint64(party.entryCounts[std::size_t(k)]);
    const qint64 y = x + 50 + 30 * qint64(c.SkillListCount);
    const qint64 z = y + 64 + 30 * qint64(m);
    return start + offset + (anchor == TAnchor::X ? x : anchor == TAnchor::Z ? z : 0);
}

} // namespace

Q_DECLARE_METATYPE(TAnchor)

class TestMm9Party : public QObject {
    Q_OBJECT

private slots:
    void init();

    void sampleThenDumpGivesTheSampleParty_data();
    void sampleThenDumpGivesTheSampleParty();
    void sampleRefusesToOverwriteWithoutForce();

    void applyChangesExactlyTheEditedField_data();
    void applyChangesExactlyTheEditedField();
    void applyRefusesBadEditsAndLeavesTheFile_data();
    void applyRefusesBadEditsAndLeavesTheFile();

    void savegameFailuresExitOne_data();
    void savegameFailuresExitOne();

    void commandLine_data();
    void commandLine();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString &name) const { return dir_->filePath(name); }
    // The demo file of the default seed, written by mm9party itself.
    bool makeSample(const QString &file);
};

void TestMm9Party::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

bool TestMm9Party::makeSample(const QString &file)
{
    return runTool({"sample", file}).exitCode == 0 && readFile(file) == toQByteArray(savegame::MakeSampleSave(DefaultSeed));
}

void TestMm9Party::sampleThenDumpGivesTheSampleParty_data()
{
    QTest::addColumn<QStringList>("seedOption");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("default seed") << QStringList() << quint32(DefaultSeed);
    QTest::newRow("seed 1") << QStringList({"--seed", "1"}) << quint32(1);
    QTest::newRow("largest seed") << QStringList({"--seed", "4294967295"}) << quint32(4294967295u);
}

void TestMm9Party::sampleThenDumpGivesTheSampleParty()
{
    QFETCH(QStringList, seedOption);
    QFETCH(quint32, seed);
    const QString file = path("demo.hdr");

    const TRun sample = runTool(QStringList({"sample", file}) + seedOption);
    QCOMPARE(sample.exitCode, 0);
    QCOMPARE(readFile(file), toQByteArray(savegame::MakeSampleSave(seed)));

    const TRun dump = runTool({"dump", file});
    QCOMPARE(dump.exitCode, 0);
    QJsonParseError error{};
    const QJsonDocument dumped = QJsonDocument::fromJson(dump.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(dumped.object().value("characters").toArray().size(), 4);
    QCOMPARE(dumped, partyjson::PartyToJson(savegame::MakeSampleParty(seed).table));
    QCOMPARE(readFile(file), toQByteArray(savegame::MakeSampleSave(seed))); // dump only reads
}

void TestMm9Party::sampleRefusesToOverwriteWithoutForce()
{
    const QString file = path("mine.hdr");
    const QByteArray precious("a savegame someone cares about");
    QVERIFY(writeFile(file, precious));

    const TRun refused = runTool({"sample", file});
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.contains(file + " already exists"), qPrintable(refused.err));
    QCOMPARE(readFile(file), precious);

    const TRun forced = runTool({"sample", file, "--force", "--seed", "2"});
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(readFile(file), toQByteArray(savegame::MakeSampleSave(2)));
    // The replacement went through a temporary file, which is gone again.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"mine.hdr"}));
}

void TestMm9Party::applyChangesExactlyTheEditedField_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("element"); // -1 for a single number
    QTest::addColumn<quint32>("value");
    QTest::addColumn<TAnchor>("anchor");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("stored"); // as the file holds it

    QTest::newRow("Level of character 1") << 1 << "Level" << -1 << 77u << TAnchor::Block << 65 << 4 << 77u;
    QTest::newRow("Experience at the top of the range")
        << 0 << "Experience" << -1 << 2147483647u << TAnchor::Block << 69 << 4 << 2147483647u;
    QTest::newRow("HitPoints of character 3") << 3 << "HitPoints" << -1 << 4321u << TAnchor::Block << 77 << 4 << 4321u;
    QTest::newRow("Spirit resistance of character 2")
        << 2 << "Resistances" << 3 << 99u << TAnchor::X << 12 << 4 << 99u;
    QTest::newRow("ClassIndex of character 3") << 3 << "ClassIndex" << -1 << 13u << TAnchor::Z << 4 << 4 << 13u;
    QTest::newRow("SkillPoints of character 1") << 1 << "SkillPoints" << -1 << 250u << TAnchor::Z << 60 << 4 << 250u;
    QTest::newRow("Luck of character 0") << 0 << "Stats" << 5 << 1000u << TAnchor::Z << 78 + 25 << 4 << 1000u;
    QTest::newRow("Speed potion flag of character 1")
        << 1 << "PotionFlags" << 4 << 1u << TAnchor::Z << 82 + 20 << 1 << 1u;
    QTest::newRow("Meditation level of character 2")
        << 2 << "SkillLevels" << 22 << 60u << TAnchor::Z << 157 + 88 << 4 << 60u;
    QTest::newRow("Blade rank to N/A, stored as -1")
        << 0 << "SkillRanks" << 0 << 4u << TAnchor::Z << 249 << 4 << 0xFFFFFFFFu;
    QTest::newRow("Bow rank from N/A to GM") << 2 << "SkillRanks" << 2 << 3u << TAnchor::Z << 249 + 8 << 4 << 3u;
}

// The edit goes in as JSON with the character named by "index" and every
// other value of an array as it was; exactly the field's bytes change.
void TestMm9Party::applyChangesExactlyTheEditedField()
{
    QFETCH(int, k);
    QFETCH(QString, key);
    QFETCH(int, element);
    QFETCH(quint32, value);
    QFETCH(TAnchor, anchor);
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(quint32, stored);

    const QString file = path("party.hdr");
    QVERIFY(makeSample(file));
    const QByteArray before = readFile(file);
    const savegame::TSampleParty party = savegame::MakeSampleParty(DefaultSeed);

    QJsonObject edit{{"index", k}};
    if (element < 0) {
        edit.insert(key, qint64(value));
    } else {
        QJsonArray values = character(runTool({"dump", file}).out, k).value(key).toArray();
        QVERIFY(element < values.size());
        values[element] = qint64(value);
        edit.insert(key, values);
    }
    const QString edits = path("edits.json");
    QVERIFY(writeFile(edits, QJsonDocument(QJsonObject{{"characters", QJsonArray{edit}}}).toJson()));

    const TRun apply = runTool({"apply", file, edits});
    QCOMPARE(apply.exitCode, 0);
    QVERIFY2(apply.out.contains(key.toUtf8()), apply.out.constData());

    const QByteArray after = readFile(file);
    QCOMPARE(after.size(), before.size());
    const qint64 at = fieldOffset(party, k, anchor, offset);
    QByteArray expected(width, '\0');
    for (int i = 0; i < width; ++i)
        expected[i] = char(stored >> (8 * i));
    QVERIFY2(before.mid(at, width) != expected, "the row must change the field");
    QCOMPARE(after.mid(at, width), expected);
    for (qint64 i = 0; i < after.size(); ++i)
        if (i < at || i >= at + width)
            QVERIFY2(after[i] == before[i], qPrintable(QString("byte %1 changed").arg(i)));

    const QJsonValue shown = character(runTool({"dump", file}).out, k).value(key);
    QCOMPARE((element < 0 ? shown : shown.toArray().at(element)).toInteger(), qint64(value));
}

void TestMm9Party::applyRefusesBadEditsAndLeavesTheFile_data()
{
    QTest::addColumn<QByteArray>("edits"); // empty: no edits file at all
    QTest::addColumn<QString>("message");

    QTest::newRow("level out of range")
        << QByteArray(R"({"characters": [{"Level": 2147483648}]})") << "characters[0].Level: 2147483648 is out of range";
    QTest::newRow("class out of range after a good edit")
        << QByteArray(R"({"characters": [{"Level": 3}, {"ClassIndex": 14}]})") << "characters[1].ClassIndex: 14";
    QTest::newRow("bad JSON") << QByteArray("{\"characters\": [\n  {\"Level\": 1}") << "edits.json: line 2, column 15";
    QTest::newRow("name") << QByteArray(R"({"characters": [{"Name": "Zed"}]})") << "Name cannot be changed";
    QTest::newRow("missing edits file") << QByteArray() << "cannot read edits";
}

void TestMm9Party::applyRefusesBadEditsAndLeavesTheFile()
{
    QFETCH(QByteArray, edits);
    QFETCH(QString, message);
    const QString file = path("party.hdr");
    QVERIFY(makeSample(file));
    const QString editsFile = path("edits.json");
    if (!edits.isEmpty())
        QVERIFY(writeFile(editsFile, edits));

    const TRun apply = runTool({"apply", file, editsFile});
    QCOMPARE(apply.exitCode, 2);
    QVERIFY2(apply.err.contains(message), qPrintable(apply.err));
    QCOMPARE(readFile(file), toQByteArray(savegame::MakeSampleSave(DefaultSeed)));
}

void TestMm9Party::savegameFailuresExitOne_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<qint64>("length"); // of the savegame; -1 for no file
    QTest::addColumn<QString>("message"); // FILE: the savegame's path

    const qint64 end = savegame::BlockOffsets(savegame::MakeSampleParty(DefaultSeed))[CharacterCount];
    // The message and its cause on one line; a short file's figure is where
    // the first field that does not fit ends.
    const auto incomplete = [](qint64 size, const char *character, qint64 fieldEnd) {
        return QString("The file FILE is not a complete savegame: the file has %1 bytes, "
                       "but a field of %2 ends at byte %3\n")
            .arg(size)
            .arg(character)
            .arg(fieldEnd);
    };
    QTest::newRow("dump: 1000 bytes")
        << "dump" << qint64(1000) << incomplete(1000, "Character1", 120153);
    QTest::newRow("dump: one byte before the party")
        << "dump" << qint64(120087) << incomplete(120087, "Character1", 120153);
    QTest::newRow("dump: ends inside the fourth block")
        << "dump" << end - 1 << incomplete(end - 1, "Character4", end);
    QTest::newRow("dump: missing file")
        << "dump" << qint64(-1) << "Cannot open file FILE: No such file or directory\n";
    QTest::newRow("apply: ends inside the fourth block")
        << "apply" << end - 1 << incomplete(end - 1, "Character4", end);
    QTest::newRow("apply: missing file")
        << "apply" << qint64(-1) << "Cannot open file FILE: No such file or directory\n";
}

void TestMm9Party::savegameFailuresExitOne()
{
    QFETCH(QString, verb);
    QFETCH(qint64, length);
    QFETCH(QString, message);
    const QString file = path("cut.hdr");
    const QByteArray bytes = toQByteArray(savegame::MakeSampleSave(DefaultSeed)).left(length);
    if (length >= 0)
        QVERIFY(writeFile(file, bytes));
    const QString edits = path("edits.json");
    QVERIFY(writeFile(edits, R"({"characters": [{"Level": 2}]})"));

    const TRun run = runTool(verb == "dump" ? QStringList({"dump", file}) : QStringList({"apply", file, edits}));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QString(message).replace("FILE", file)), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    if (length >= 0)
        QCOMPARE(readFile(file), bytes);
    else
        QVERIFY(!QFile::exists(file));
}

void TestMm9Party::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // expected in stdout on success, stderr otherwise

    QTest::newRow("--help names every verb") << QStringList({"--help"}) << 0 << "sample OUT.hdr";
    QTest::newRow("help") << QStringList({"help"}) << 0 << "apply FILE.hdr EDITS.json";
    QTest::newRow("help apply") << QStringList({"help", "apply"}) << 0 << "Usage: mm9party [options] apply FILE.hdr EDITS.json";
    QTest::newRow("dump --help") << QStringList({"dump", "--help"}) << 0 << "Windows-1252";
    QTest::newRow("sample --help") << QStringList({"sample", "--help"}) << 0 << "--force";
    QTest::newRow("no verb") << QStringList() << 2 << "no verb given";
    QTest::newRow("unknown verb") << QStringList({"edit", "x.hdr"}) << 2 << "unknown verb 'edit'";
    QTest::newRow("help for an unknown verb") << QStringList({"help", "edit"}) << 2 << "unknown verb 'edit'";
    QTest::newRow("dump without a file") << QStringList({"dump"}) << 2 << "dump takes FILE.hdr";
    QTest::newRow("dump with two files") << QStringList({"dump", "a.hdr", "b.hdr"}) << 2 << "dump takes FILE.hdr";
    QTest::newRow("apply without edits") << QStringList({"apply", "a.hdr"}) << 2 << "apply takes FILE.hdr EDITS.json";
    QTest::newRow("unknown option") << QStringList({"dump", "--all", "a.hdr"}) << 2 << "all";
    QTest::newRow("seed not a number") << QStringList({"sample", "x.hdr", "--seed", "ten"}) << 2 << "--seed";
    QTest::newRow("seed above 32 bits") << QStringList({"sample", "x.hdr", "--seed", "4294967296"}) << 2 << "--seed";
    QTest::newRow("seed negative") << QStringList({"sample", "x.hdr", "--seed", "-1"}) << 2 << "--seed";
}

void TestMm9Party::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QVERIFY(QDir::setCurrent(dir_->path())); // any file a bad command made would land here

    const TRun run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    const QString shown = exitCode == 0 ? QString::fromUtf8(run.out) : run.err;
    QVERIFY2(shown.contains(output), qPrintable(shown));
    QVERIFY(QDir(dir_->path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestMm9Party)
#include "tst_mm9party.moc"
