#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

#include <memory>

class QMView;
class QPlainTextEdit;
class QSplitter;

namespace platform {
class PrintInfo;
}

// What the result windows share for showing and printing plain text.
namespace QMResultPrinting {

// The user's fixed-pitch font at the size in points.
QFont fixedPitchFont(double pointSize);
// A read-only text view of the printable width, as tall as its text, at 8 points.
std::unique_ptr<QPlainTextEdit> textViewForPrinting(const QString &text, const QSizeF &size);
// Turns the pages to landscape, as the windows with a chart print.
void setLandscapeOrientation(platform::PrintInfo &printInfo);
// Whether the chart's pane is collapsed: the split view, which may be none, knows a collapsed
// pane that keeps its widget's last geometry; else the chart shows nothing of itself.
bool isChartCollapsed(const QSplitter *splitView, const QMView &chart);

} // namespace QMResultPrinting
