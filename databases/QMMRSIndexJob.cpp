/*
 * Runs "mrs.pl create" to build a text index and turns the program's output into status texts.
 * configureCommandRunner() sets up the command from the names and folders given at construction.
 * While it runs, commandRunnerGotOutputData() cuts the output into lines and takeOutputLine()
 * picks a text for those it knows. The text goes through setStatusDescription(), which stores and
 * announces it, and statusDescription() reads it back.
 */
#include "databases/QMMRSIndexJob.h"

#include "model/QMRegularExpression.h"
#include "model/QMStringAdditions.h"
#include "tools/QMCommandRunner.h"
#include "tools/QMQuarrowController.h"

#include <QFileInfo>

std::shared_ptr<QMMRSIndexJob> QMMRSIndexJob::jobWithDataFileName(const QString &dataFileName,
                                                                  const QString &scriptName,
                                                                  const QString &outputDirectory,
                                                                  const QString &inputDirectory,
                                                                  const QString &scriptDirectory)
{
    return std::make_shared<QMMRSIndexJob>(dataFileName, scriptName, outputDirectory,
                                           inputDirectory, scriptDirectory);
}

QMMRSIndexJob::QMMRSIndexJob(const QString &dataFileName, const QString &scriptName,
                             const QString &outputDirectory, const QString &inputDirectory,
                             const QString &scriptDirectory)
    : m_dataFileName(dataFileName), m_scriptName(scriptName), m_outputDirectory(outputDirectory),
      m_inputDirectory(inputDirectory + QLatin1Char('/')), m_scriptDirectory(scriptDirectory)
{
}

QString QMMRSIndexJob::jobDescription() const
{
    return QStringLiteral("Creating MSR index");
}

QString QMMRSIndexJob::statusDescription() const
{
    return m_status.isNull() ? QStringLiteral("Initiating...") : m_status;
}

void QMMRSIndexJob::setStatusDescription(const QString &status)
{
    m_status = status;
    // Setting the state to the value it already has is what tells observers to read the text
    // again, so the new text must be stored first.
    setState(state());
}

void QMMRSIndexJob::configureCommandRunner(QMCommandRunner &runner)
{
    runner.setEnvironmentAdditions({{QStringLiteral("MRS_DATA_DIR"), m_outputDirectory},
                                    {QStringLiteral("MRS_RAW_DIR"), m_inputDirectory},
                                    {QStringLiteral("MRS_SCRIPT_DIR"), m_scriptDirectory}});
    runner.setCommandPath(
        QMQuarrowController::sharedInstance().pathToMRSCommand(QStringLiteral("mrs.pl")));
    runner.setArguments({QStringLiteral("create"), QStringLiteral("-v"), QStringLiteral("-d"),
                         m_dataFileName, QStringLiteral("-s"), m_scriptName});
}

void QMMRSIndexJob::commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &data)
{
    // Output of a runner that a retry has replaced is dropped, so it cannot mix with the lines of
    // the new run.
    if (runner != commandRunner().get())
        return;
    m_remainingOutputData.append(data);
    qsizetype start = 0;
    // With "ab", a line feed and "cd" in the buffer, "ab" is handed on, start ends at 3 and "cd"
    // stays for the next piece. Decoding whole lines only also keeps a UTF-8 character intact when
    // its bytes arrive in two pieces.
    for (qsizetype end; (end = m_remainingOutputData.indexOf('\n', start)) >= 0; start = end + 1)
        takeOutputLine(QString::fromUtf8(m_remainingOutputData.mid(start, end - start)));
    m_remainingOutputData.remove(0, start);
}

void QMMRSIndexJob::takeOutputLine(const QString &line)
{
    static const std::unique_ptr<QMRegularExpression> writingIndex =
        QMRegularExpression::expressionWithPattern(QStringLiteral("Writing index '(\\w+)'"));
    QStringList captures;
    // exists() follows links, so a link whose target is gone is passed over and
    // canonicalFilePath() has a file to resolve.
    if (line.startsWith(QLatin1Char('/')) && QFileInfo::exists(line)) {
        // The user's own file, not the package's link to it.
        const QString target = QFileInfo(line).canonicalFilePath();
        setStatusDescription(QStringLiteral("Parsing %1.").arg(QFileInfo(target).fileName()));
    } else if (line.startsWith(u"Parsing done")) {
        setStatusDescription(QStringLiteral("Done parsing files."));
    } else if (line.startsWith(u"Creating full text indexes")) {
        setStatusDescription(QStringLiteral("Created full text index."));
    } else if (QMStringAdditions::matchRegex(line, *writingIndex, &captures)) {
        // The line "Writing index 'id'" gives "Created index for key ID."
        setStatusDescription(
            QStringLiteral("Created index for key %1.").arg(captures.value(1).toUpper()));
    } else if (line.startsWith(u"Creating ID table")) {
        setStatusDescription(QStringLiteral("Created ID table."));
    }
}
