#pragma once

#include <QByteArray>
#include <QVariant>

#include <memory>

// What turns an analysis program's raw output into the object its result window shows.
// Interpreters keep no state between calls, so one may read any number of outputs.
//
// Every adopting class also offers the class operations objectClass() (the type of what
// objectFromData gives) and interpreter() (a ready-made default interpreter).
class QMAnalysisOutputInterpretation
{
public:
    virtual ~QMAnalysisOutputInterpretation() = default;

    // The result object, or an invalid QVariant when the bytes cannot be read.
    virtual QVariant objectFromData(const QByteArray &data) const = 0;
};

using QMAnalysisOutputInterpreterPtr = std::shared_ptr<QMAnalysisOutputInterpretation>;
