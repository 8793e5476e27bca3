/*
 * Turns pieces of bytes into nested contexts with string values and reports them to a delegate.
 * Bytes come through readData or from a device's readyRead signal; parseData cuts out complete
 * lines, parseLine recognises the marker, and the handle methods update two stacks and call the
 * delegate. The stacks grow and shrink together, with the properties stack one entry longer
 * because its base dictionary takes the values that stand outside any context.
 */
#include "databases/QMSpartanMarkupReader.h"

#include <QIODevice>
#include <QStringDecoder>

namespace {

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

bool isMarker(QChar c)
{
    return c == QLatin1Char('!') || c == QLatin1Char(':') || c == QLatin1Char(';');
}

qsizetype skipSpace(const QString &text, qsizetype at)
{
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    return at;
}

// The run of letters and digits at the position; answers where it ends.
qsizetype nameEnd(const QString &text, qsizetype at)
{
    while (at < text.size() && isNameCharacter(text.at(at)))
        ++at;
    return at;
}

} // namespace

QMSpartanMarkupReader::QMSpartanMarkupReader()
{
    reset();
}

QMSpartanMarkupReader::~QMSpartanMarkupReader()
{
    // The connected lambda holds a bare this and has no receiver object, so Qt would not drop it
    // by itself; a device that outlives the reader would call into a destroyed object.
    QObject::disconnect(m_dataConnection);
}

void QMSpartanMarkupReader::reset()
{
    m_contextStack.clear();
    m_contextPropertiesStack = {QMSpartanMarkupProperties()};
    m_remainingData.clear();
}

void QMSpartanMarkupReader::readData(const QByteArray &data)
{
    m_remainingData.append(data);
    const qsizetype consumed = parseData(m_remainingData);
    m_remainingData.remove(0, consumed);
}

qsizetype QMSpartanMarkupReader::parseData(QByteArrayView data)
{
    qsizetype start = 0;
    // The split is made on bytes before decoding, so the encoding must use the byte 0x0A for line
    // feeds alone.
    for (qsizetype end = data.indexOf('\n'); end >= 0; end = data.indexOf('\n', start)) {
        parseLine(data.sliced(start, end - start));
        start = end + 1;
    }
    return start;
}

void QMSpartanMarkupReader::parseLine(QByteArrayView bytes)
{
    QStringDecoder decoder(m_encoding);
    const QString line = decoder.decode(bytes);
    if (decoder.hasError())
        return;
    const qsizetype markerStart = skipSpace(line, 0);
    qsizetype at = markerStart;
    while (at < line.size() && isMarker(line.at(at)))
        ++at;
    // Exactly one marker counts: plain text and runs such as "!!" or ":;" are skipped.
    if (at - markerStart != 1)
        return;
    const QChar marker = line.at(markerStart);
    if (marker == QLatin1Char(';')) {
        handleContextEnd();
        return;
    }
    const qsizetype nameStart = skipSpace(line, at);
    const qsizetype end = nameEnd(line, nameStart);
    if (end == nameStart)
        return;
    const QString name = line.sliced(nameStart, end - nameStart);
    if (marker == QLatin1Char('!')) {
        handleContextStart(name);
        return;
    }
    // "  :length 42" has its marker at 2, its name from 3 and its value at 10, giving "42" for
    // "length". A key without a value is not stored.
    const qsizetype valueStart = skipSpace(line, end);
    if (valueStart < line.size())
        handleValueForKey(line.sliced(valueStart), name);
}

QString QMSpartanMarkupReader::currentContext() const
{
    return m_contextStack.isEmpty() ? QString() : m_contextStack.last();
}

const QMSpartanMarkupProperties &QMSpartanMarkupReader::currentContextProperties() const
{
    return m_contextPropertiesStack.last();
}

void QMSpartanMarkupReader::handleContextStart(const QString &name)
{
    m_contextStack.append(name);
    m_contextPropertiesStack.append(QMSpartanMarkupProperties());
    if (m_delegate)
        m_delegate->markupReaderEnteringContext(this, name);
}

void QMSpartanMarkupReader::handleContextEnd()
{
    if (m_contextStack.isEmpty())
        return;
    if (m_delegate)
        m_delegate->markupReaderLeavingContext(this, m_contextStack.last());
    // The delegate may have reset the reader meanwhile.
    if (m_contextStack.isEmpty())
        return;
    m_contextStack.removeLast();
    m_contextPropertiesStack.removeLast();
}

void QMSpartanMarkupReader::handleValueForKey(const QString &value, const QString &key)
{
    // A repeated key overwrites the earlier value. Storing comes first so that the delegate
    // already finds the value in currentContextProperties().
    m_contextPropertiesStack.last().insert(key, value);
    if (m_delegate)
        m_delegate->markupReaderGotValueForKey(this, value, key);
}

void QMSpartanMarkupReader::setDataSource(QIODevice *dataSource)
{
    QObject::disconnect(m_dataConnection);
    m_dataSource = dataSource;
    if (dataSource)
        m_dataConnection =
            QObject::connect(dataSource, &QIODevice::readyRead, [this] { dataAvailable(); });
}

void QMSpartanMarkupReader::readInBackground()
{
    // readyRead announces only new data, so bytes that were waiting before the connection need
    // this call.
    if (m_dataSource && m_dataSource->bytesAvailable() > 0)
        dataAvailable();
}

void QMSpartanMarkupReader::dataAvailable()
{
    if (m_dataSource)
        readData(m_dataSource->readAll());
}
