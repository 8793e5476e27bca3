#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringConverter>
#include <QStringList>

class QMSpartanMarkupReader;

using QMSpartanMarkupProperties = QMap<QString, QString>;

// What the reader tells its owner, synchronously inside readData. Every operation is
// optional: the default bodies do nothing.
class QMSpartanMarkupReaderDelegate
{
public:
    virtual ~QMSpartanMarkupReaderDelegate() = default;
    // The context's property dictionary is current and empty.
    virtual void markupReaderEnteringContext(QMSpartanMarkupReader *reader, const QString &name)
    {
        Q_UNUSED(reader);
        Q_UNUSED(name);
    }
    virtual void markupReaderGotValueForKey(QMSpartanMarkupReader *reader, const QString &value,
                                            const QString &key)
    {
        Q_UNUSED(reader);
        Q_UNUSED(value);
        Q_UNUSED(key);
    }
    // Sent before the context closes: its name and values are still current.
    virtual void markupReaderLeavingContext(QMSpartanMarkupReader *reader, const QString &name)
    {
        Q_UNUSED(reader);
        Q_UNUSED(name);
    }
};

// Reader of the client script's line markup: "!name" opens a context, ":key value" stores a
// value in the innermost one, ";" closes it; every other line is skipped. Lines end with a
// line feed and are decoded one by one; bytes after the last line feed wait for the next
// piece. Main thread only.
class QMSpartanMarkupReader
{
public:
    QMSpartanMarkupReader();
    ~QMSpartanMarkupReader();
    QMSpartanMarkupReader(const QMSpartanMarkupReader &) = delete;
    QMSpartanMarkupReader &operator=(const QMSpartanMarkupReader &) = delete;

    // Not owned.
    QMSpartanMarkupReaderDelegate *delegate() const { return m_delegate; }
    void setDelegate(QMSpartanMarkupReaderDelegate *delegate) { m_delegate = delegate; }
    // Latin-1 at first; a line that is invalid in the encoding is skipped.
    QStringConverter::Encoding characterEncoding() const { return m_encoding; }
    void setCharacterEncoding(QStringConverter::Encoding encoding) { m_encoding = encoding; }

    void readData(const QByteArray &data);
    // Parses the complete lines at the start of the bytes; answers how many it consumed.
    qsizetype parseData(QByteArrayView data);
    void reset();

    // Null when no context is open.
    QString currentContext() const;
    // The innermost dictionary; the base one when no context is open.
    const QMSpartanMarkupProperties &currentContextProperties() const;
    const QStringList &contextStack() const { return m_contextStack; }
    const QList<QMSpartanMarkupProperties> &contextPropertiesStack() const
    {
        return m_contextPropertiesStack;
    }

    void handleContextStart(const QString &name);
    void handleContextEnd();
    void handleValueForKey(const QString &value, const QString &key);

    // An optional source read whenever it has data; not owned.
    void setDataSource(QIODevice *dataSource);
    QIODevice *dataSource() const { return m_dataSource; }
    void readInBackground();

private:
    void parseLine(QByteArrayView line);
    void dataAvailable();

    QMSpartanMarkupReaderDelegate *m_delegate = nullptr;
    QStringConverter::Encoding m_encoding = QStringConverter::Latin1;
    QPointer<QIODevice> m_dataSource;
    QMetaObject::Connection m_dataConnection;
    QStringList m_contextStack;
    QList<QMSpartanMarkupProperties> m_contextPropertiesStack;
    QByteArray m_remainingData;
};
