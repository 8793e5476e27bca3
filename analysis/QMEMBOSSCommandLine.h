#pragma once

#include "platform/QMRange.h"

#include <QString>
#include <QStringList>

// How the analyzer hands the input to an EMBOSS program and takes its output back.
using QMAnalyzerIOMode = quint32;
enum : QMAnalyzerIOMode
{
    // The output argument is "format::path": sequences come back in the input's format.
    QMAnalyzerIOFormattedOutput = 0x01,
    // The program writes a plot file into the work folder, which becomes the raw output.
    QMAnalyzerIOGraphicsOutput = 0x02,
    // The first member goes to standard input, the others to the extra file.
    QMAnalyzerIOTwoInputs = 0x04,
    // Sequences and output are passed with option names instead of by position.
    QMAnalyzerIONamedArguments = 0x08,
    // The output goes to a temporary result file instead of standard output.
    QMAnalyzerIOResultFile = 0x10,
    // All members are written to the extra file instead of standard input.
    QMAnalyzerIOInputFile = 0x20,
};

// The arguments of one EMBOSS program: input and output by the I/O mode, the molecule-type
// options, the range of the first input, then the set-up's own options.
struct QMEMBOSSCommandLine
{
    enum class Molecules
    {
        Unknown,
        NucleicAcid,
        Protein
    };

    QMAnalyzerIOMode ioMode = 0;
    // The sequence format of the input and of formatted output.
    QString format;
    // Null when there is none.
    QString extraFile;
    QString resultFile;
    Molecules molecules = Molecules::Unknown;
    // Residues of the first input; QMNotFound as location means all of them.
    QMRange range = QMNotFoundRange;

    bool has(QMAnalyzerIOMode bit) const { return ioMode & bit; }
    QStringList arguments(const QStringList &extraArguments) const;

private:
    QStringList inputAndOutput() const;
};
