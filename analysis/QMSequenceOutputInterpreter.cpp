/*
 * Turns program output into sequences by passing the bytes and a format identifier, fixed at
 * construction, to the parser of QMSequenceArray. The identifier is the only state, so one shared
 * instance can serve all uses of the default format.
 */
#include "analysis/QMSequenceOutputInterpreter.h"

#include "model/QMSequence.h"

QMSequenceOutputInterpreter::QMSequenceOutputInterpreter()
    : m_formatIdentifier(QMSequence::recommendedFormatIdentifier())
{
}

QMSequenceOutputInterpreter::QMSequenceOutputInterpreter(const QString &formatIdentifier)
    : m_formatIdentifier(formatIdentifier)
{
}

std::shared_ptr<QMSequenceOutputInterpreter>
QMSequenceOutputInterpreter::interpreterWithFormatIdentifier(const QString &formatIdentifier)
{
    return std::make_shared<QMSequenceOutputInterpreter>(formatIdentifier);
}

std::shared_ptr<QMSequenceOutputInterpreter> QMSequenceOutputInterpreter::interpreter()
{
    // Built on the first call; later calls return the same object.
    static const auto shared = std::make_shared<QMSequenceOutputInterpreter>();
    return shared;
}

QVariant QMSequenceOutputInterpreter::objectFromData(const QByteArray &data) const
{
    // An array without members is no result: the analyses always give sequences.
    QMSequenceArrayPtr array = QMSequenceArray::arrayWithData(data, m_formatIdentifier);
    // A failed parse and an empty array both become an invalid QVariant, so callers need only one
    // test.
    if (!array || array->isEmpty())
        return {};
    return QVariant::fromValue(array);
}
