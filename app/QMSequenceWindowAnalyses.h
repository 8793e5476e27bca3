#pragma once

#include "analysis/QMSequenceAnalyzer.h"

class QMConnectedSequenceView;
class QMResultWindowController;
class QMSequenceWindowController;

// The analysis commands of the sequence window. The editors and the analyses are libraries
// side by side, so the application ties them: it registers these commands as actions of
// every sequence window at start-up. Each checks its programs, runs under the window's
// progress sheet and shows its result window, or the failure sheet.
namespace QMSequenceWindowAnalyses {

// "sequenceFindTandemRepeats:", "sequenceFindInvertedRepeats:", "sequencePlotHydropathy:",
// "sequencePlotMeltingTemperature:".
void registerCommands();

// With the built-in values; without status the program runs before the call returns.
void findTandemRepeats(QMSequenceWindowController &controller, bool showStatus = true);
void findInvertedRepeats(QMSequenceWindowController &controller, bool showStatus = true);
void plotHydropathy(QMSequenceWindowController &controller, bool showStatus = true);
// Windows of 20 residues every 5, at 50 nM DNA and 50 mM salt.
void plotMeltingTemperature(QMSequenceWindowController &controller, bool showStatus = true);

// What the commands share: a result window's selections reach the window's view; the
// analysed sequence, range and raw output go to the result window; every program must
// exist (else the missing-program sheet); a run under the window's progress sheet (or at
// once) ends in the command's ended operation while the window lives.
using Ended = void (*)(QMSequenceWindowController &, const QMSequenceAnalyzerPtr &);
std::shared_ptr<QMConnectedSequenceView>
connectedSequenceView(QMSequenceWindowController &controller);
void setAnalysedSequence(QMResultWindowController &window, const QMSequenceAnalyzerPtr &analyzer);
bool programsExist(QMSequenceWindowController &controller, const QStringList &programs);
void runForWindow(QMSequenceWindowController &controller, const QMSequenceAnalyzerPtr &analyzer,
                  bool showStatus, Ended ended);

// The window's selection, or the whole sequence when nothing is selected.
QMSequenceAnalyzerPtr analyzerForWindow(QMSequenceWindowController &controller);

} // namespace QMSequenceWindowAnalyses
