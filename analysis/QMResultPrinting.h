#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

#include <memory>

class QPlainTextEdit;

// What the result windows share for showing and printing plain text.
namespace QMResultPrinting {

// The user's fixed-pitch font at the size in points.
QFont fixedPitchFont(double pointSize);
// A read-only text view of the printable width, as tall as its text, at 8 points.
std::unique_ptr<QPlainTextEdit> textViewForPrinting(const QString &text, const QSizeF &size);

} // namespace QMResultPrinting
