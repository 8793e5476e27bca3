#pragma once

#include "analysis/QMSequenceAnalyzer.h"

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

// The window's selection, or the whole sequence when nothing is selected.
QMSequenceAnalyzerPtr analyzerForWindow(QMSequenceWindowController &controller);

} // namespace QMSequenceWindowAnalyses
