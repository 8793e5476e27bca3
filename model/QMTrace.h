#pragma once

#include "model/QMSequence.h"
#include "platform/QMRange.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QMFileFormat;

class QMTrace;
using QMTracePtr = std::shared_ptr<QMTrace>;

// One called base. The probabilities are the stored values divided by 127; the
// confidence is the probability of the called letter, 0 for any other letter.
struct QMBaseCall
{
    char base = 0;
    quint16 position = 0;
    float confidence = 0;
    float probabilityA = 0;
    float probabilityT = 0;
    float probabilityG = 0;
    float probabilityC = 0;
};

// A chromatogram read through the trace library: four channel curves, the base calls with
// their positions and probabilities, the information text and the quality cut-offs. A
// trace never changes after reading.
//
// Formats are trace-library numbers (the format table's stadenID): 0 detects the format.
// Data is always handed to the library from memory: files are read here, never through the
// library's own path search, and compressed data is unpacked here (gzip, bzip2) or refused,
// so the library never starts a decompression program. The library reads in a process of
// its own (QMTraceReader), whose result is checked whole before the record is built from
// it; writing hands the library that checked record.
class QMTrace
{
public:
    ~QMTrace();
    QMTrace(const QMTrace &) = delete;
    QMTrace &operator=(const QMTrace &) = delete;

    // None when the data is missing or cannot be read; the reason goes to error. Without a
    // format the library detects it.
    static QMTracePtr traceWithData(const QByteArray &data, const QMFileFormat *format = nullptr,
                                    QString *error = nullptr);
    static QMTracePtr traceWithContentsOfFile(const QString &path,
                                              const QMFileFormat *format = nullptr,
                                              QString *error = nullptr);
    static QMTracePtr traceWithStadenData(const QByteArray &data, int stadenID,
                                          QString *error = nullptr);

    // Whether the library really writes that format: it cannot write ABI, ALF or SFF and
    // would silently write ZTR for any number it does not know.
    static bool canWriteStadenFormat(int stadenID);

    // None (or false) for a format that cannot be written or when the library fails.
    std::optional<QByteArray> dataWithFormat(const QMFileFormat *format,
                                             QString *error = nullptr) const;
    std::optional<QByteArray> dataWithStadenFormat(int stadenID, QString *error = nullptr) const;
    // Atomic: a failed write leaves an existing file as it was.
    bool writeToFile(const QString &path, const QMFileFormat *format,
                     QString *error = nullptr) const;
    bool writeToFileWithStadenFormat(const QString &path, int stadenID,
                                     QString *error = nullptr) const;

    // The text after "NAME=" of the first information line beginning with it, or null.
    QString name() const;
    QString identifier() const;
    // The information lines; empty when the trace has none.
    QStringList info() const;

    quint32 numberOfPoints() const;
    qint32 baseLine() const;
    quint16 maxValue() const;
    // Points below numberOfPoints.
    quint16 AValueAtPoint(quint32 point) const;
    quint16 CValueAtPoint(quint32 point) const;
    quint16 GValueAtPoint(quint32 point) const;
    quint16 TValueAtPoint(quint32 point) const;

    quint32 numberOfBaseCalls() const;
    // Index below numberOfBaseCalls.
    QMBaseCall baseCallAtIndex(quint32 index) const;
    float maxBaseCallConfidence() const { return float(m_largestBaseProb) / 127.0f; }
    bool hasConfidenceData() const { return m_largestBaseProb != 0; }

    // A new record of the called bases, named by name() and with the information lines as
    // comments.
    QMSequencePtr sequence() const;
    // The good bases between the cut-offs; QMNotFoundRange when there are none or when they
    // are the whole read.
    QMRange wantedRange() const;
    QString description() const;

private:
    struct Reading;
    QMTrace(Reading *reading, bool freeReading);
    static QMTracePtr traceWithReading(Reading *reading, bool freeReading);

    Reading *m_reading;
    qint8 m_largestBaseProb = 0;
    bool m_deallocateReading;
};
