#pragma once

#include "analysis/QMSequenceAnalyzer.h"
#include "model/QMSequence.h"
#include "platform/QMRange.h"

#include <QList>
#include <QString>

class QLineEdit;
class QObject;
class QMSequenceCommandSheet;
class QMSequenceWindowController;

// The analysis commands of the sequence window. The editors and the analyses are libraries
// side by side, so the application ties them: it registers these commands as actions of
// every sequence window at start-up.
//
// Every command takes its menu item as sender: tag 1 runs at once with the built-in values
// over the selection (or the whole sequence), any other tag shows the command's parameter
// sheet. Each first refuses an empty sequence, an unknown molecule type and a molecule type
// its menu item is disabled for, and checks its programs. Plots and searches run under the
// window's progress sheet and show a result window; reverse, complement, translation and
// back-translation run before the call returns and give new documents or replace the
// window's sequence; a failure shows the command's failure sheet.
namespace QMSequenceWindowAnalyses {

void registerCommands();

void plotMeltingTemperature(QMSequenceWindowController &controller, QObject *sender);
void plotPhysicoChemicalProperties(QMSequenceWindowController &controller, QObject *sender);
void plotHydropathy(QMSequenceWindowController &controller, QObject *sender);
void reverse(QMSequenceWindowController &controller, QObject *sender);
void complement(QMSequenceWindowController &controller, QObject *sender);
void reverseAndComplement(QMSequenceWindowController &controller, QObject *sender);
void translate(QMSequenceWindowController &controller, QObject *sender);
void backTranslate(QMSequenceWindowController &controller, QObject *sender);
// The "translation" qualifiers of the CDS features as new protein documents.
void translationFromFeatureTable(QMSequenceWindowController &controller, QObject *sender);
void findPrimers(QMSequenceWindowController &controller, QObject *sender);
void findRestrictionSites(QMSequenceWindowController &controller, QObject *sender);
void findInvertedRepeats(QMSequenceWindowController &controller, QObject *sender);
void findTandemRepeats(QMSequenceWindowController &controller, QObject *sender);

// The sheet of that interface file the window has loaded; none before its first use.
QMSequenceCommandSheet *loadedSheet(QMSequenceWindowController &controller, const QString &nibName);

// Shared operations of the commands.
// False, after the empty-sequence or unknown-type sheet, when there is nothing to analyse.
bool verifySequence(QMSequenceWindowController &controller);
void showEmptySequenceError(QMSequenceWindowController &controller);
void showUnknownTypeError(QMSequenceWindowController &controller);
// The view's selection when it is not empty, else the whole sequence.
QMRange defaultSequenceRangeToAnalyze(QMSequenceWindowController &controller);
// Residues of 1-based inclusive fields: an empty start is the first residue, an empty end
// the last, both clamped into the sequence and put in order; no range for an empty
// sequence.
QMRange rangeFromSequenceStartField(const QLineEdit *startField, const QLineEdit *endField,
                                    const QMSequence &sequence);
// Each sequence in a new untitled document, or the last one in place of the window's.
void analysisGaveSequences(QMSequenceWindowController &controller,
                           const QList<QMSequencePtr> &sequences, bool openInNewWindows);
// The result of a back-translation as it opens: back-translated DNA, "END" codons as TGA.
void prepareBackTranslatedSequence(QMSequence &sequence);
// Enables the primer sheet's input and region fields that the selected task uses.
void primerTaskChanged(QMSequenceCommandSheet &sheet);
// The proteins of the "translation" qualifiers of CDS features.
QList<QMSequencePtr> translationsInFeatureTable(const QMSequence &sequence);

// The window's selection, or the whole sequence when nothing is selected.
QMSequenceAnalyzerPtr analyzerForWindow(QMSequenceWindowController &controller);

} // namespace QMSequenceWindowAnalyses
