#include "model/QMEBIFlatFile.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <gtest/gtest.h>

// Real database files read and written back: what the record has no field for, and every
// field it does not change, comes back as it stood; EMBOSS and Biopython read the written
// entries as they read the originals.
namespace {

// The EMBL and Swiss-Prot files of Debian's emboss-test package.
const QString kTestFolder = QStringLiteral("/usr/share/EMBOSS/test/");
const QStringList kEmblFiles = {"embl/condiv.dat",    "embl/est.dat",         "embl/fun.dat",
                                "embl/hum1.dat",      "embl/inv.dat",         "embl/pln.dat",
                                "embl/pro.dat",       "embl/rod.dat",         "embl/sts.dat",
                                "embl/syn.dat",       "embl/vrl.dat",         "embl/vrt.dat",
                                "embl/wgs.dat",       "data/dna.embl",        "data/dna.m-embl",
                                "data/emblfeat.embl", "data/em498477.emblcon"};
const QStringList kSwissFiles = {"swiss/seq.dat",      "swnew/trembl.dat",  "data/amir.swiss",
                                 "data/exu2_drops.sw", "data/prot.m-swiss", "data/prot.swiss",
                                 "data/uniprotft.sw"};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray written(const QMSequence &sequence, const QString &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(sequence.writeTo(&buffer, format));
    return bytes;
}

// An entry's lines but its ID line, split from its residue lines. The writer lays residue
// lines out itself (81 columns, counts on Swiss-Prot lines too), so of those only the
// residues count.
struct Lines
{
    QByteArrayList header;
    QByteArray residues;
};

Lines linesOf(const QByteArray &entry)
{
    Lines lines;
    for (QByteArray line : entry.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() < 2 || line.startsWith("ID"))
            continue;
        if (!line.startsWith("  ")) {
            lines.header.append(line);
            continue;
        }
        for (char c : line)
            if (c != ' ' && (c < '0' || c > '9'))
                lines.residues.append(c);
    }
    return lines;
}

// The first line where the written lines differ from those read; empty when none does.
QByteArray firstDifference(const QByteArrayList &written, const QByteArrayList &read)
{
    for (qsizetype i = 0; i < std::max(written.size(), read.size()); ++i) {
        const QByteArray a = written.value(i), b = read.value(i);
        if (a != b)
            return "line " + QByteArray::number(i) + ": written \"" + a + "\", read \"" + b + '"';
    }
    return {};
}

// The entries of a database file, each up to and including its "//" line.
QByteArrayList entriesOf(const QByteArray &data)
{
    QByteArrayList entries;
    for (qsizetype start = 0; start < data.size();) {
        qsizetype end = data.indexOf("\n//", start);
        if (end < 0)
            break;
        end = data.indexOf('\n', end + 1);
        end = end < 0 ? data.size() : end + 1;
        entries.append(data.mid(start, end - start));
        start = end;
    }
    return entries;
}

class EmbossTestFiles : public testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(kTestFolder + GetParam()))
            GTEST_SKIP() << "Debian's emboss-test is not installed at "
                         << kTestFolder.toStdString();
    }

    QString path() const { return kTestFolder + GetParam(); }
    bool isSwissProt() const { return kSwissFiles.contains(GetParam()); }
    QString format() const { return isSwissProt() ? "swissprot" : "embl"; }
    // EMBOSS's and Biopython's names of the format.
    QString peerFormat() const { return isSwissProt() ? "swiss" : "embl"; }

    // The file's entries read and written back one by one, in a file of their own.
    QString writtenFile()
    {
        QMSequenceArrayPtr array = QMSequenceArray::arrayWithData(contents(path()), format());
        EXPECT_TRUE(array);
        m_written = std::make_unique<QTemporaryFile>();
        EXPECT_TRUE(m_written->open());
        if (array)
            EXPECT_TRUE(array->writeTo(m_written.get(), format()));
        m_written->flush();
        return m_written->fileName();
    }

private:
    std::unique_ptr<QTemporaryFile> m_written;
};

TEST_P(EmbossTestFiles, EveryLineIsWrittenBack)
{
    const QByteArrayList entries = entriesOf(contents(path()));
    ASSERT_FALSE(entries.isEmpty());
    for (const QByteArray &entry : entries) {
        const QMSequencePtr sequence = QMSequence::withData(entry, format());
        ASSERT_TRUE(sequence);
        SCOPED_TRACE(sequence->name().toStdString());
        Lines read = linesOf(entry);
        const Lines back = linesOf(written(*sequence, format()));
        // emblfeat.embl's "SQ" line miscounts its bases; they are written as they are.
        if (GetParam() == "data/emblfeat.embl")
            read.header.replace(
                read.header.indexOf("SQ   Sequence 100 BP; 28 A; 20 C; 29 G; 23 T; 0 other;"),
                "SQ   Sequence 100 BP; 24 A; 26 C; 27 G; 23 T; 0 other;");
        EXPECT_EQ(firstDifference(back.header, read.header), "");
        EXPECT_EQ(back.residues, read.residues);
    }
}

// What a peer program prints of every entry, one line each.
QByteArray peerSummary(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

// EMBOSS's own ID lines: name, version, topology, molecule type, class, division, length.
QByteArrayList seqretIdentifications(const QString &format, const QString &path)
{
    const QByteArray embl =
        peerSummary("/usr/bin/seqret",
                    {"-auto", "-sequence", format + "::" + path, "-outseq", format + "::stdout"});
    QByteArrayList lines;
    for (const QByteArray &line : embl.split('\n'))
        if (line.startsWith("ID   "))
            lines.append(line);
    return lines;
}

TEST_P(EmbossTestFiles, SeqretReadsWrittenEntriesLikeTheOriginals)
{
    if (!QFileInfo("/usr/bin/seqret").isExecutable())
        GTEST_SKIP() << "EMBOSS seqret is not installed";
    const QByteArrayList original = seqretIdentifications(peerFormat(), path());
    ASSERT_FALSE(original.isEmpty());
    EXPECT_EQ(seqretIdentifications(peerFormat(), writtenFile()), original);
}

// Where Biopython reads a written entry otherwise than its original: name, residues, version,
// topology, molecule type, division, data class, and the identifier it makes of them. What
// the original does not state (the older ID lines have no topology, version or primary
// accession there) the written entry may state.
const char *const kBiopythonComparison = R"(
import sys
from Bio import SeqIO
try:
    originals = list(SeqIO.parse(sys.argv[1], sys.argv[3]))
except ValueError:
    sys.exit(3)
written = list(SeqIO.parse(sys.argv[2], sys.argv[3]))
if len(originals) != len(written):
    print('entries', len(originals), len(written))
keys = ('sequence_version', 'topology', 'molecule_type', 'data_file_division', 'data_class')
for o, w in zip(originals, written):
    for key in keys:
        if o.annotations.get(key) is not None and o.annotations.get(key) != w.annotations.get(key):
            print(o.name, key, o.annotations.get(key), w.annotations.get(key))
    # Constructed (CON) entries have a length but no residues.
    same = len(o.seq) == len(w.seq) and (not o.seq.defined or str(o.seq) == str(w.seq))
    if o.name != w.name or not same:
        print(o.name, 'name or residues', w.name)
    # The older EMBL ID line names the entry, the current one its primary accession.
    if o.id.split('.')[0] == o.name and o.id != w.id:
        print(o.name, 'id', o.id, w.id)
)";

TEST_P(EmbossTestFiles, BiopythonReadsWrittenEntriesLikeTheOriginals)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (QProcess::execute(python, {"-c", "import Bio"}) != 0)
        GTEST_SKIP() << "Debian's python3-biopython is not installed";
    QProcess process;
    process.start(python, {"-c", kBiopythonComparison, path(), writtenFile(), peerFormat()});
    ASSERT_TRUE(process.waitForFinished(60000));
    if (process.exitCode() == 3)
        GTEST_SKIP() << "Biopython cannot read the original (older GN lines)";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_EQ(process.readAllStandardOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Files, EmbossTestFiles, testing::ValuesIn(kEmblFiles + kSwissFiles),
                         [](const testing::TestParamInfo<QString> &info) {
                             QString name = info.param;
                             name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
                             return name.toStdString();
                         });

} // namespace
