#pragma once

#include "model/QMSequence.h"
#include "model/QMSequenceArray.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QMFileFormat;

class QMSequenceFile;
using QMSequenceFilePtr = std::shared_ptr<QMSequenceFile>;

// Reads the sequences of a file or URL and writes sequences into a file, in any format:
// the formats the sequence record handles itself natively, every other one that EMBOSS
// knows through seqret, and chromatograms through the trace library. Main thread only;
// conversions block it while seqret runs.
class QMSequenceFile
{
public:
    static QMSequenceFilePtr sequenceFileWithURL(const QUrl &url,
                                                 const QMFileFormat *format = nullptr);
    static QMSequenceFilePtr sequenceFileWithPath(const QString &path,
                                                  const QMFileFormat *format = nullptr);
    explicit QMSequenceFile(const QUrl &url, const QMFileFormat *format = nullptr);

    QUrl URL() const { return m_URL; }
    // None when the caller named no format.
    const QMFileFormat *format() const { return m_format; }
    void setFileFormat(const QMFileFormat *format) { m_format = format; }

    // None when nothing could be read; the error then holds the reason, or the first
    // seqret error met, or none (an empty file, content no reader recognises).
    QMSequenceArrayPtr readSequencesWithErrorIn(std::optional<platform::Error> *error = nullptr);
    QMSequencePtr readSequenceWithErrorIn(std::optional<platform::Error> *error = nullptr);
    // Native reading first, then EMBOSS by format, the trace library by format, EMBOSS
    // detecting the format, the trace library detecting it.
    QMSequenceArrayPtr readSequencesFirstOnly(bool firstOnly,
                                              std::optional<platform::Error> *error = nullptr);
    // Bytes in a known format: read natively when the sequence record reads the format,
    // else converted by seqret when EMBOSS reads it; none when neither reads them.
    static QMSequenceArrayPtr sequencesWithDataInFormat(const QByteArray &data,
                                                        const QMFileFormat *format);

    // Loads the bytes; false for an empty file, without an error of its own.
    bool readDataWithErrorIn(std::optional<platform::Error> *error = nullptr);
    void removeData() { m_data.clear(); }

    // Only a file URL with a format is written (false and no error otherwise). The file is
    // replaced atomically, so a failure leaves it as it was.
    bool writeSequences(const QMSequenceArray &sequences,
                        std::optional<platform::Error> *error = nullptr);
    bool writeSequence(const QMSequence &sequence, std::optional<platform::Error> *error = nullptr);

private:
    using Writer = std::function<bool(QIODevice *target, const QString &format)>;

    QMSequenceArrayPtr readSequences(std::optional<platform::Error> *error);
    QMSequenceArrayPtr parsedConversion(const QMFileFormat *fromFormat, bool *failed,
                                        std::optional<platform::Error> *error) const;
    QMSequenceArrayPtr calledSequenceOfTrace(const QMFileFormat *format) const;
    bool writeObject(const Writer &writer, bool isProtein, std::optional<platform::Error> *error);

    QUrl m_URL;
    QByteArray m_data;
    const QMFileFormat *m_format;
};
