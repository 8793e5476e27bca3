#pragma once

#include "analysis/QMSequenceAnalyzer.h"

class QMSequenceWindowController;
class QObject;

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
// "sequenceFindRestrictionSites:": a sender of tag 1 searches all enzymes with sites of 4 or
// more, any ends, ambiguous matches and suppliers; any other asks in the window's sheet. The
// result follows later edits of the sequence.
void findRestrictionSites(QMSequenceWindowController &controller, QObject *sender,
                          bool showStatus = true);

// The window's selection, or the whole sequence when nothing is selected.
QMSequenceAnalyzerPtr analyzerForWindow(QMSequenceWindowController &controller);

} // namespace QMSequenceWindowAnalyses
