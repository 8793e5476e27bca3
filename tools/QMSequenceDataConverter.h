#pragma once

#include "platform/DelegatePointer.h"
#include "platform/Error.h"
#include "tools/QMCommandRunnerDelegate.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QMCommandRunner;
class QMFileFormat;
class QMSequenceDataConverter;

enum QMSequenceDataEndpoint
{
    // "/dev/null"
    QMSequenceDataEndpointNone = 0,
    // Source bytes fed to standard input ("stdin"); output collected from standard
    // output ("stdout").
    QMSequenceDataEndpointData = 1,
    // A file path, or as source an EMBOSS sequence address given as it is.
    QMSequenceDataEndpointPath = 2,
};

// Told of the end of an asynchronous conversion; one destroyed meanwhile is told nothing.
class QMSequenceDataConverterDelegate : public platform::DelegateLifetime
{
public:
    virtual ~QMSequenceDataConverterDelegate() = default;
    // The end of a conversion started with begin, on the main thread.
    virtual void
    sequenceDataConverterConversionEndedSuccessfully(QMSequenceDataConverter *converter,
                                                     bool success)
    {
        Q_UNUSED(converter);
        Q_UNUSED(success);
    }
};

// Converts sequence data between any two formats with EMBOSS seqret, from bytes or a file
// to bytes or a file, synchronously (run) or on the command runner's worker thread
// (begin). Main thread only.
//
// A conversion succeeds only when seqret ends with status 0 and wrote something: seqret
// reports some failures (an unreadable input, a format that cannot hold the sequences)
// only on standard error. A destination file is written atomically after success, so a
// failed conversion leaves it as it was. A source file is fed through standard input,
// because seqret reads parts of a name as entry, list, offset or pipe syntax.
class QMSequenceDataConverter : public QMCommandRunnerDelegate,
                                public std::enable_shared_from_this<QMSequenceDataConverter>
{
    struct Passkey
    {
        explicit Passkey() = default;
    };

public:
    static std::shared_ptr<QMSequenceDataConverter> converter();
    explicit QMSequenceDataConverter(Passkey);
    ~QMSequenceDataConverter() override;
    QMSequenceDataConverter(const QMSequenceDataConverter &) = delete;
    QMSequenceDataConverter &operator=(const QMSequenceDataConverter &) = delete;

    // Converts with line breaks fixed; the result may be empty only when it cannot fail.
    // On failure the error goes to error.
    static std::optional<QByteArray> convertData(const QByteArray &data,
                                                 const QMFileFormat *fromFormat,
                                                 const QMFileFormat *toFormat,
                                                 std::optional<platform::Error> *error = nullptr);

    // Not owned.
    void setDelegate(QMSequenceDataConverterDelegate *delegate) { m_delegate = delegate; }
    QMSequenceDataConverterDelegate *delegate() const { return m_delegate.get(); }
    // None leaves the format out: seqret then detects the source format.
    void setSourceFormat(const QMFileFormat *format) { m_sourceFormat = format; }
    const QMFileFormat *sourceFormat() const { return m_sourceFormat; }
    void setDestinationFormat(const QMFileFormat *format) { m_destinationFormat = format; }
    const QMFileFormat *destinationFormat() const { return m_destinationFormat; }
    // Lone carriage returns of source bytes become line feeds (synchronous runs only).
    void setFixLineBreaks(bool fix) { m_fixLineBreaks = fix; }
    bool fixLineBreaks() const { return m_fixLineBreaks; }
    void setOneSequenceOnly(bool only) { m_oneSequenceOnly = only; }
    bool oneSequenceOnly() const { return m_oneSequenceOnly; }
    const std::optional<platform::Error> &conversionError() const { return m_conversionError; }
    void setConversionError(const std::optional<platform::Error> &error)
    {
        m_conversionError = error;
    }

    // The object is bytes (QByteArray) for kind 1 and a text for kind 2; a text given here
    // is an EMBOSS sequence address, handed to seqret as it is.
    void setSequenceDataSource(QMSequenceDataEndpoint kind, const QVariant &object);
    void setSequenceDataDestination(QMSequenceDataEndpoint kind, const QVariant &object);
    void setSourceData(const QByteArray &data);
    void setSourceUSA(const QString &usa);
    // A file whose bytes seqret reads from standard input.
    void setSourcePath(const QString &path);
    // The buffer the output is appended to.
    void setDestinationData(const QByteArray &buffer = {});
    void setDestinationPath(const QString &path);
    QMSequenceDataEndpoint source() const { return m_source; }
    QMSequenceDataEndpoint destination() const { return m_destination; }
    // Only for kind 1, else none.
    std::optional<QByteArray> sourceData() const;
    std::optional<QByteArray> destinationData() const;
    // Only for kind 2, else null.
    QString sourceUSA() const;
    QString destinationPath() const;

    bool run();
    // Does nothing while a conversion runs; the end reaches the delegate.
    void begin();
    void stop();
    bool isActive() const { return m_runningAsynchronously; }

    void commandRunnerGotOutputData(QMCommandRunner *runner, const QByteArray &data) override;
    void commandRunnerCommandEndedWithCode(QMCommandRunner *runner, int code) override;

private:
    bool prepareRunner(bool fixLineBreaks, bool featuresAlways);
    bool finish(int status);
    platform::Error errorWithStatus(int status) const;

    platform::DelegatePointer<QMSequenceDataConverterDelegate> m_delegate;
    std::shared_ptr<QMCommandRunner> m_runner;
    const QMFileFormat *m_sourceFormat = nullptr;
    const QMFileFormat *m_destinationFormat = nullptr;
    bool m_fixLineBreaks = false;
    bool m_oneSequenceOnly = false;
    QMSequenceDataEndpoint m_source = QMSequenceDataEndpointNone;
    QByteArray m_sourceData;
    // The address or file of a kind-2 source.
    QString m_sourceText;
    bool m_sourceIsFile = false;
    QMSequenceDataEndpoint m_destination = QMSequenceDataEndpointNone;
    QByteArray m_destinationData;
    QString m_destinationPath;
    // What seqret wrote in this run; a destination file receives it after success.
    QByteArray m_output;
    bool m_runningAsynchronously = false;
    std::optional<platform::Error> m_conversionError;
};
