/*
 * Carries an external program through one analysis, from sequences in memory to an interpreted
 * result. prepareEMBOSSCommand makes the temporary files, writes the input and hands program,
 * arguments and data to the command runner. After that run waits for the exit status, while start
 * returns at once and the end arrives through the runner's delegate call. Both paths meet in
 * finishRunWithStatus, which reads the output, records a result or an error and removes the files.
 * m_running guards the shared state: while it is set, a new set-up or run is refused.
 */
#include "analysis/QMSequenceAnalyzer.h"

#include "platform/Clock.h"
#include "platform/Latin1.h"
#include "platform/NotificationCenter.h"
#include "platform/RegularFile.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMQuarrowController.h"
#include "tools/QMTemporaryFileManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// isDir follows symbolic links, so a link to a directory is tested for separately. It is removed
// as a link, and the contents of its target stay untouched.
void removePath(const QString &path)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

QMSequenceAnalyzerPtr QMSequenceAnalyzer::analyzerWithSequence(const QMSequencePtr &sequence)
{
    return std::make_shared<QMSequenceAnalyzer>(sequence);
}

QMSequenceAnalyzerPtr QMSequenceAnalyzer::analyzerWithSequence(const QMSequencePtr &sequence,
                                                               QMRange range)
{
    return std::make_shared<QMSequenceAnalyzer>(sequence, range);
}

QMSequenceAnalyzerPtr QMSequenceAnalyzer::analyzerWithSequences(const QMSequenceArrayPtr &sequences)
{
    return std::make_shared<QMSequenceAnalyzer>(sequences);
}

QMSequenceAnalyzerPtr QMSequenceAnalyzer::analyzerWithSequences(const QMSequenceArrayPtr &sequences,
                                                                QMRange range)
{
    return std::make_shared<QMSequenceAnalyzer>(sequences, range);
}

QMSequenceAnalyzer::QMSequenceAnalyzer()
    : m_sequences(QMSequenceArray::array()), m_commandRunner(QMCommandRunner::create())
{
    m_commandRunner->setDelegate(this);
}

QMSequenceAnalyzer::QMSequenceAnalyzer(const QMSequencePtr &sequence) : QMSequenceAnalyzer()
{
    m_sequences = QMSequenceArray::arrayWithObject(sequence);
}

QMSequenceAnalyzer::QMSequenceAnalyzer(const QMSequencePtr &sequence, QMRange range)
    : QMSequenceAnalyzer(sequence)
{
    m_sequenceRange = range;
}

QMSequenceAnalyzer::QMSequenceAnalyzer(const QMSequenceArrayPtr &sequences) : QMSequenceAnalyzer()
{
    // A null array becomes an empty one, because the other methods use m_sequences without a null
    // check.
    m_sequences = sequences ? sequences : QMSequenceArray::array();
}

QMSequenceAnalyzer::QMSequenceAnalyzer(const QMSequenceArrayPtr &sequences, QMRange range)
    : QMSequenceAnalyzer(sequences)
{
    m_sequenceRange = range;
}

QMSequenceAnalyzer::~QMSequenceAnalyzer()
{
    // A launched runner lives on until its end is delivered, which then reaches no one.
    if (m_running)
        stop();
    removeTemporaryFiles();
}

QMSequencePtr QMSequenceAnalyzer::sequence() const
{
    return m_sequences->isEmpty() ? nullptr : m_sequences->objectAtIndex(0);
}

// Temporary files

void QMSequenceAnalyzer::createWorkDirectory()
{
    // A repeated set-up would overwrite the path and lose track of the earlier directory, so that
    // one is removed first. The extra file and the result file are handled the same way.
    removeWorkDirectory();
    m_workDir = QMTemporaryFileManager::sharedInstance().createTemporaryDirectory();
}

void QMSequenceAnalyzer::createExtraFile()
{
    removeExtraFile();
    m_extraFile = QMTemporaryFileManager::sharedInstance().createTemporaryFile();
}

void QMSequenceAnalyzer::createResultFile()
{
    removeResultFile();
    m_resultFile = QMTemporaryFileManager::sharedInstance().createTemporaryFile();
}

void QMSequenceAnalyzer::removeWorkDirectory()
{
    if (!m_workDir.isNull())
        removePath(m_workDir);
    m_workDir.clear();
}

void QMSequenceAnalyzer::removeExtraFile()
{
    if (!m_extraFile.isNull())
        removePath(m_extraFile);
    m_extraFile.clear();
}

void QMSequenceAnalyzer::removeResultFile()
{
    if (!m_resultFile.isNull())
        removePath(m_resultFile);
    m_resultFile.clear();
}

void QMSequenceAnalyzer::removeTemporaryFiles()
{
    removeExtraFile();
    removeResultFile();
    removeWorkDirectory();
}

// Command line

std::optional<QMMoleculeType> QMSequenceAnalyzer::inputMoleculeType() const
{
    return m_sequences->moleculeType();
}

bool QMSequenceAnalyzer::inputIsNucleicAcid() const
{
    // The type can be absent. Then this and inputIsProtein are both false, and inputMolecules
    // answers Unknown.
    const std::optional<QMMoleculeType> type = inputMoleculeType();
    return type && type->isNucleicAcid();
}

bool QMSequenceAnalyzer::inputIsProtein() const
{
    const std::optional<QMMoleculeType> type = inputMoleculeType();
    return type && type->isProtein();
}

QMEMBOSSCommandLine::Molecules QMSequenceAnalyzer::inputMolecules() const
{
    if (inputIsNucleicAcid())
        return QMEMBOSSCommandLine::Molecules::NucleicAcid;
    if (inputIsProtein())
        return QMEMBOSSCommandLine::Molecules::Protein;
    return QMEMBOSSCommandLine::Molecules::Unknown;
}

void QMSequenceAnalyzer::prepareEMBOSSCommand(
    const QString &program, QMAnalyzerIOMode ioMode,
    const QMAnalysisOutputInterpreterPtr &outputInterpreter, const QStringList &extraArguments)
{
    if (m_running)
        return;
    m_commandRunner->setCommandPath(
        QMQuarrowController::sharedInstance().pathToEMBOSSCommand(program));
    m_outputInterpreter = outputInterpreter;

    // The directory and the files have to exist before the command line is built, since their
    // paths go into it. The work directory is also where plotFileInWorkDirectory later looks for a
    // plot.
    createWorkDirectory();
    if (!m_workDir.isNull())
        m_commandRunner->setWorkingDirectory(m_workDir);
    if (ioMode & QMAnalyzerIOResultFile)
        createResultFile();
    if (ioMode & (QMAnalyzerIOTwoInputs | QMAnalyzerIOInputFile))
        createExtraFile();
    // The mode can switch this flag on but not off. Once it is set, readRawOutput looks for a plot
    // in the work directory and no longer at m_resultFile.
    m_graphOutputWorkaround = m_graphOutputWorkaround || (ioMode & QMAnalyzerIOGraphicsOutput);

    QMEMBOSSCommandLine commandLine;
    commandLine.ioMode = ioMode;
    // Input of unknown type gets the nucleic acid format. The same format goes to the writer and
    // the command line, so the declared format matches the data.
    commandLine.format = inputIsProtein() ? QMSequence::recommendedProteinFormatIdentifier()
                                          : QMSequence::recommendedNucleicFormatIdentifier();
    commandLine.extraFile = m_extraFile;
    commandLine.resultFile = m_resultFile;
    commandLine.molecules = inputMolecules();
    commandLine.range = m_sequenceRange;
    writeEMBOSSInput(ioMode, commandLine.format);
    m_commandRunner->setArguments(commandLine.arguments(extraArguments));
}

// Three sequences A, B and C show the routes: with two inputs, A goes to the runner's input data
// and B and C to the extra file; with an input file alone, all three go to the extra file and the
// runner gets no data; with neither flag, all three become input data.
void QMSequenceAnalyzer::writeEMBOSSInput(QMAnalyzerIOMode ioMode, const QString &format)
{
    const bool twoInputs = ioMode & QMAnalyzerIOTwoInputs;
    const bool inputFile = ioMode & QMAnalyzerIOInputFile;
    QByteArray input;
    QBuffer inputBuffer(&input);
    inputBuffer.open(QIODevice::WriteOnly);
    QFile extra(m_extraFile);
    const bool extraOpen = !m_extraFile.isNull() && extra.open(QIODevice::WriteOnly);
    if (!twoInputs) {
        if (!inputFile)
            m_sequences->writeTo(&inputBuffer, format);
        else if (extraOpen)
            m_sequences->writeTo(&extra, format);
    } else if (!m_sequences->isEmpty()) {
        m_sequences->objectAtIndex(0)->writeTo(&inputBuffer, format);
        QList<QMSequencePtr> others = m_sequences->sequences();
        others.removeFirst();
        if (extraOpen)
            QMSequenceArray(others).writeTo(&extra, format);
    }
    // Closing flushes the buffered data, so the file is complete before the program is launched.
    extra.close();
    if (!inputFile)
        m_commandRunner->setInputData(input);
}

QMSequenceAnalyzer::EMBOSSVersion QMSequenceAnalyzer::embossVersion()
{
    EMBOSSVersion version;
    // A failed query may leave some fields filled, so all are reset to 0, for which isAbove2_8 is
    // false. Version 2.8 is not above either, while 2.9 and 3.0 are.
    if (!QMQuarrowController::sharedInstance().getEMBOSSVersionMajor(&version.major, &version.minor,
                                                                     &version.revision))
        version = {};
    return version;
}

// Running

QString QMSequenceAnalyzer::failedProgramName() const
{
    if (m_error && !m_error->domain.isEmpty())
        return QFileInfo(m_error->domain).fileName();
    return m_commandRunner ? QFileInfo(m_commandRunner->commandPath()).fileName() : QString();
}

bool QMSequenceAnalyzer::run()
{
    if (m_running)
        return false;
    clearResults();
    setInitialStatus();
    const int status = m_commandRunner->run();
    finishRunWithStatus(status);
    // This can be false even after exit status 0, when the output gave no valid result.
    return m_wasSuccessful;
}

bool QMSequenceAnalyzer::start()
{
    if (m_running)
        return false;
    clearResults();
    setInitialStatus();
    if (m_commandRunner->launch())
        return true;
    // A failed launch is wound up here, without any notification: the running state is taken back,
    // the error recorded and the files written by the set-up removed. The caller learns of it from
    // the return value.
    setFinalStatus();
    m_wasSuccessful = false;
    failWithStatus(QMCommandRunner::NotRunStatus,
                   m_commandRunner->errorData().value_or(QByteArray()));
    removeTemporaryFiles();
    return false;
}

void QMSequenceAnalyzer::stop()
{
    // Set before the runner is told, so that the flag is already there for whoever handles the
    // end. It does not decide the outcome, which depends on the exit status and the result alone.
    m_wasStopped = true;
    m_commandRunner->stop();
}

// Observers of will-end still see isRunning true and no result; by did-end the run is closed and
// its result or error is in place. The last post may end this object's life, so no member may be
// used after it.
void QMSequenceAnalyzer::commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code)
{
    Q_UNUSED(runner);
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.post(QMSequenceAnalyzerWillEndNotification, this);
    finishRunWithStatus(code);
    center.post(QMSequenceAnalyzerDidEndNotification, this);
}

void QMSequenceAnalyzer::finishRunWithStatus(int status)
{
    const QByteArray errorText = m_commandRunner->errorData().value_or(QByteArray());
    QString readError;
    // Must come before removeTemporaryFiles below, which deletes the files being read. The raw
    // output is kept for a failed run too, but is interpreted only after exit status 0.
    m_rawOutput = readRawOutput(&readError);
    setFinalStatus();
    m_wasSuccessful = status == 0;
    if (status != 0) {
        failWithStatus(status, errorText);
    } else {
        // Exit status 0 is no proof of success: EMBOSS programs report many failures on
        // standard error only, and a plot program may write no plot.
        if (m_rawOutput && !m_rawOutput->isEmpty())
            m_result = getResultObjectFromData(*m_rawOutput);
        // Empty or absent output never reaches the interpreter, so m_result is still the invalid
        // value set by clearResults. Such a run ends here as a failure whose error carries status
        // 0.
        if (!m_result.isValid()) {
            m_wasSuccessful = false;
            failWithStatus(status, errorText);
            // An output that is no regular file was refused: that is the failure to tell.
            if (!readError.isEmpty())
                m_error->description = readError;
        }
    }
    removeTemporaryFiles();
}

void QMSequenceAnalyzer::failWithStatus(int status, const QByteArray &errorText)
{
    m_error = platform::Error{m_commandRunner->commandPath(), status,
                              platform::Latin1::decode(errorText)};
}

std::optional<QByteArray> QMSequenceAnalyzer::readRawOutput(QString *error) const
{
    // A plot or result file is preferred. A missing plot gives no output at all rather than
    // standard output, so that text printed by the program is not taken for the plot. Standard
    // output is used only when no plot is expected and no result file was made.
    const QString file = m_graphOutputWorkaround ? plotFileInWorkDirectory() : m_resultFile;
    if (!file.isNull())
        return platform::RegularFile::read(file, error);
    if (m_graphOutputWorkaround)
        return std::nullopt;
    return m_commandRunner->outputData();
}

// The first, in name order, of the files with the plot format's extension, else of all.
QString QMSequenceAnalyzer::plotFileInWorkDirectory() const
{
    if (m_workDir.isNull())
        return {};
    const QDir folder(m_workDir);
    const QStringList files =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (files.isEmpty())
        return {};
    const QString suffix =
        QLatin1Char('.') + QMQuarrowController::sharedInstance().embossPlotFileType();
    // With a plot type of png, the files a.txt and plot.PNG yield plot.PNG, although a.txt sorts
    // first. With a.txt alone, that file is returned.
    const auto plot = std::find_if(files.cbegin(), files.cend(), [&](const QString &name) {
        return name.endsWith(suffix, Qt::CaseInsensitive);
    });
    // Both parts are filled in by one arg call, so a percent sequence within the folder path is
    // not taken for a placeholder.
    return QStringLiteral("%1/%2").arg(m_workDir, plot != files.cend() ? *plot : files.first());
}

QVariant QMSequenceAnalyzer::getResultObjectFromData(const QByteArray &data) const
{
    if (!m_outputInterpreter)
        return data;
    // An invalid value from the interpreter makes finishRunWithStatus record a failure.
    return m_outputInterpreter->objectFromData(data);
}

// Status

void QMSequenceAnalyzer::setInitialStatus()
{
    if (m_running)
        return;
    m_analysisTask = QStringLiteral("Running");
    m_portionComplete = 0;
    m_startTime = platform::Clock::current().now();
    m_wasStopped = false;
    m_running = true;
}

void QMSequenceAnalyzer::setFinalStatus()
{
    // Keeps m_endTime at the moment the run ended, since secondsElapsed measures up to it from
    // then on.
    if (!m_running)
        return;
    m_running = false;
    m_endTime = platform::Clock::current().now();
    m_analysisTask = QStringLiteral("Stopped");
}

void QMSequenceAnalyzer::clearResults()
{
    m_wasSuccessful = false;
    m_result = QVariant();
    m_rawOutput.reset();
    m_error.reset();
}

void QMSequenceAnalyzer::updateStatusWithTask(const QString &task, float portionComplete)
{
    if (!task.isNull())
        m_analysisTask = task;
    m_portionComplete = portionComplete;
    // Posted after both values are stored, because observers read them back from the analyzer.
    platform::NotificationCenter::defaultCenter().post(
        QMSequenceAnalyzerStatusDidUpdateNotification, this);
}

quint32 QMSequenceAnalyzer::secondsElapsed() const
{
    const double end = m_running ? platform::Clock::current().now() : m_endTime;
    // Whole seconds only: 12.9 counts as 12. A clock set back during the run gives a negative
    // difference, which becomes 0, and the upper bound keeps the conversion to quint32 within its
    // range.
    const double seconds = std::trunc(end - m_startTime);
    return quint32(std::clamp(seconds, 0.0, double(std::numeric_limits<quint32>::max())));
}

float QMSequenceAnalyzer::portionComplete() const
{
    // A successful run counts as complete even if no progress was ever reported. After a failure
    // the last reported portion stays.
    return !m_running && m_wasSuccessful ? 1.0f : m_portionComplete;
}
