#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The exit statuses of the trace reader program; any other status, or an end by a
// signal, is a failure of the reader itself.
enum QMTraceReaderStatus
{
    QMTraceReaderSucceeded = 0,
    QMTraceReaderUsageError = 64,
    QMTraceReaderUnknownFormat = 65,
    QMTraceReaderUnreadable = 66,
    QMTraceReaderOutOfMemory = 67,
    QMTraceReaderInconsistent = 68,
    QMTraceReaderDamaged = 69,
};

// Reads trace data with the trace library in a process of its own, the program
// "tarmelo-trace-reader" that comes with the application, limited in memory and time: the
// library has memory faults on damaged input, and such a fault must end that process, not
// the application with its unsaved documents. The program takes the data on its standard
// input and writes the decoded trace as a QMTraceTransfer to its standard output.
//
// The program's arguments: "--format" N (the trace-library number, 0 detects it),
// "--memory-limit" BYTES (its address space) and "--time-limit" SECONDS (its processor
// time); it applies both limits to itself before it reads any data.
class QMTraceReader
{
public:
    struct Limits
    {
        quint64 memoryBytes = 0;
        int seconds = 0; // processor time, and the time the application waits at most
    };

    // Room for the library to decode data of that size.
    static Limits limitsForDataSize(qsizetype size);
    // libexec/tarmelo/tarmelo-trace-reader in the application's bundle.
    static QString programPath();

    // The transfer of the trace in data, read by the program that comes with the
    // application; none (with the reason) when it cannot be read.
    static std::optional<QByteArray> transferOfData(const QByteArray &data, int stadenID,
                                                    QString *error = nullptr);
    static std::optional<QByteArray> transferOfData(const QString &program, const QByteArray &data,
                                                    int stadenID, const Limits &limits,
                                                    QString *error = nullptr);
};
