// Opens one sequence file the way the application opens a file the user chose, without a
// window: the document type by the file's extension, the document controller making the
// sequence document, which reads through QMSequenceFile. Prints what was read, so that a
// run cannot be mistaken for one that read nothing, and the time and peak memory of the
// open itself. bench/compare.sh times the whole process against other programs.
//
//   open_file [--features] [--type COUNT] [--close] FILE
//
// --features asks every record for its features, as a window listing them would, so that
// they are all made. --type types COUNT residues, one keystroke each, into the middle of the
// opened sequence through an editor view (offscreen) and prints the first keystroke's time
// and the median of the others. --close closes the document and lets every record go before
// the process ends, and prints how long that took; without it the process ends at once.

#include "editors/QMSequenceDocument.h"
#include "editors/QMSequenceView.h"
#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "platform/DocumentController.h"
#include "platform/UndoManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// What stays resident once the file is open.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

struct Totals
{
    quint64 records = 0;
    quint64 residues = 0;
    quint64 features = 0;
};

void add(Totals &totals, const QMSequence &sequence, bool features)
{
    ++totals.records;
    totals.residues += sequence.length();
    if (features)
        totals.features += sequence.countOfFeatures();
}

Totals totalsOf(const platform::AnyObject &object, bool features)
{
    Totals totals;
    if (const QMSequenceArrayPtr array = object.as<QMSequenceArray>())
        for (const QMSequencePtr &sequence : *array)
            add(totals, *sequence, features);
    else if (const QMSequencePtr sequence = object.as<QMSequence>())
        add(totals, *sequence, features);
    return totals;
}

double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Keystrokes into the middle of the sequence, each with its redisplay and the end of its
// undo group, as the event loop gives them; answers the time of each.
std::vector<double> typeResidues(const QMSequencePtr &sequence, int count)
{
    platform::UndoManager undoManager;
    QMSequenceView view;
    view.setInScrollView(true);
    view.setUndoManager(&undoManager);
    view.resize(1600 + view.verticalScrollBar()->sizeHint().width(), 1000);
    view.show();
    view.setSequence(sequence);
    view.setInsertionPoint(sequence->length() / 2);
    view.autoScrollToSelection();
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        view.insertText(QStringLiteral("A"));
        QApplication::processEvents();
        times.push_back(milliseconds(timer));
    }
    return times;
}

int usage()
{
    std::fprintf(stderr, "usage: open_file [--features] [--type COUNT] [--close] FILE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Widgets only for typing: opening a file needs none, and a user's application has its
    // graphics set up before any file opens.
    const bool typing = std::any_of(
        argv + 1, argv + argc, [](const char *argument) { return !qstrcmp(argument, "--type"); });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application(typing ? new QApplication(argc, argv)
                                                               : new QCoreApplication(argc, argv));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool features = arguments.removeAll(QStringLiteral("--features")) > 0;
    const bool closing = arguments.removeAll(QStringLiteral("--close")) > 0;
    int keystrokes = 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--type")); at >= 0) {
        if (at + 1 >= arguments.size())
            return usage();
        keystrokes = arguments.takeAt(at + 1).toInt();
        arguments.removeAt(at);
    }
    if (arguments.size() != 1)
        return usage();
    const QString path = arguments.first();

    QMSequenceDocument::registerDocumentClass();
    platform::DocumentController &controller =
        platform::DocumentController::sharedDocumentController();
    const QString type = controller.typeForFileExtension(QFileInfo(path).suffix());
    QElapsedTimer timer;
    timer.start();
    platform::Error error;
    std::shared_ptr<platform::Document> document =
        controller.makeDocumentWithContentsOfURL(QUrl::fromLocalFile(path), type, &error);
    auto sequenceDocument = std::dynamic_pointer_cast<QMSequenceDocument>(document);
    if (!sequenceDocument) {
        std::fprintf(stderr, "open_file: %s\n", qPrintable(error.description));
        return 1;
    }
    const Totals totals = totalsOf(sequenceDocument->editedObject(), features);
    const double openMilliseconds = milliseconds(timer);
    std::printf("type=%s records=%llu residues=%llu features=%llu open_ms=%.1f peak_kb=%ld "
                "resident_kb=%ld\n",
                qPrintable(type), totals.records, totals.residues, totals.features,
                openMilliseconds, peakKilobytes(), residentKilobytes());

    if (keystrokes > 0) {
        const QMSequencePtr sequence = sequenceDocument->editedObject().as<QMSequence>();
        if (!sequence) {
            std::fprintf(stderr, "open_file: --type needs a file of one sequence\n");
            return 1;
        }
        std::vector<double> times = typeResidues(sequence, keystrokes);
        const double first = times.front();
        std::vector<double> later(times.begin() + 1, times.end());
        std::sort(later.begin(), later.end());
        const double median = later.empty() ? 0 : later[later.size() / 2];
        std::printf("first_keystroke_ms=%.2f later_keystroke_median_ms=%.2f length=%u\n", first,
                    median, sequence->length());
    }
    if (!closing) {
        // Letting go of what was read is the cost of closing the document, not of opening
        // it: the process ends at once, as it would after a crash-free quit that frees
        // nothing.
        std::fflush(stdout);
        std::_Exit(0);
    }
    timer.restart();
    document->close();
    sequenceDocument.reset();
    document.reset();
    QCoreApplication::processEvents();
    std::printf("close_ms=%.1f\n", milliseconds(timer));
    return 0;
}
