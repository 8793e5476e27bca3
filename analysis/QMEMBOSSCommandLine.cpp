/*
 * Assembles the arguments in a fixed order: input and output, -auto, the plot and molecule
 * options, the range, then the caller's own options. The mode bits decide between named and
 * positional arguments and between the extra file and standard input. With graphics output no
 * output argument is written.
 */
#include "analysis/QMEMBOSSCommandLine.h"

#include "analysis/QMAnalysisArguments.h"

namespace {

const QString kStdin = QStringLiteral("/dev/stdin");
const QString kStdout = QStringLiteral("/dev/stdout");

QString formatted(const QString &format, const QString &path)
{
    return format + QStringLiteral("::") + path;
}

} // namespace

QStringList QMEMBOSSCommandLine::inputAndOutput() const
{
    const bool twoInputs = has(QMAnalyzerIOTwoInputs);
    const bool graphics = has(QMAnalyzerIOGraphicsOutput);
    const QString in = formatted(format, has(QMAnalyzerIOInputFile) ? extraFile : kStdin);
    // A non-null resultFile is enough to replace standard output; the mode bit for result files is
    // not consulted here.
    QString out = resultFile.isNull() ? kStdout : resultFile;
    if (has(QMAnalyzerIOFormattedOutput))
        out = formatted(format, out);

    QStringList arguments;
    if (has(QMAnalyzerIONamedArguments)) {
        arguments << (twoInputs ? QStringLiteral("-asequence") : QStringLiteral("-sequence")) << in;
        if (twoInputs)
            arguments << QStringLiteral("-bsequence") << extraFile;
        if (!graphics)
            arguments << QStringLiteral("-outfile") << out;
    } else {
        arguments << in;
        if (twoInputs)
            arguments << extraFile;
        if (!graphics)
            arguments << out;
    }
    return arguments;
}

QStringList QMEMBOSSCommandLine::arguments(const QStringList &extraArguments) const
{
    const bool twoInputs = has(QMAnalyzerIOTwoInputs);
    QMAnalysisArguments arguments;
    arguments.add(inputAndOutput())
        .add("-auto")
        .flagIf(has(QMAnalyzerIOGraphicsOutput), "-nogprompt");
    if (molecules == Molecules::NucleicAcid)
        arguments.add("-snucleotide1").flagIf(twoInputs, "-snucleotide2");
    else if (molecules == Molecules::Protein)
        arguments.add("-sprotein1").flagIf(twoInputs, "-sprotein2");
    // The range counts from 0, the options from 1 with an inclusive end: location 9 and length 5
    // give 10 and 14. The sums use 64 bits so they cannot wrap.
    if (!range.isNotFound())
        arguments.integer("-sbegin1", qint64(range.location) + 1)
            .integer("-send1", qint64(range.location) + range.length);
    return arguments.add(extraArguments);
}
