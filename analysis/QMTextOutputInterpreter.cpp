/*
 * Decodes a whole output in one go and gives an invalid variant for bad bytes.
 */
#include "analysis/QMTextOutputInterpreter.h"

#include <QStringDecoder>

QMTextOutputInterpreter::QMTextOutputInterpreter(QStringConverter::Encoding encoding)
    : m_encoding(encoding)
{
}

std::shared_ptr<QMTextOutputInterpreter> QMTextOutputInterpreter::interpreter()
{
    return std::make_shared<QMTextOutputInterpreter>();
}

QVariant QMTextOutputInterpreter::objectFromData(const QByteArray &data) const
{
    QStringDecoder decoder(m_encoding, QStringConverter::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError() has to come after it.
    // Stateless makes a sequence cut off at the end an error.
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return {};
    return text;
}
