#pragma once

#include "model/QMSequence.h"
#include "platform/QMRange.h"

#include <QList>
#include <QStringList>

class QLineEdit;
class QMSequenceWindowController;

// The sequence window's range commands and pattern search, and what every command of the
// window shares: the checks of the sequence, the default range, reading a range from a
// sheet's fields, extracting a range into new documents, and the sheets' help pages.
//
// Actions registered for every sequence window: "sequenceSelectRange:" (tag 1 extracts the
// selection, or the whole sequence, into a new document at once), "sequenceFindPattern:"
// and the BLAST search "sequenceBlast:"; their sheets end with "endSelectRangeSheet:",
// "endFindPatternSheet:" and "endBlastSheet:".
namespace QMSequenceWindowCommands {

void registerCommands();

// An empty sequence or one of unknown molecule type shows its sheet and answers false.
bool verifySequence(QMSequenceWindowController &controller);
void showEmptySequenceError(QMSequenceWindowController &controller);
void showUnknownTypeError(QMSequenceWindowController &controller);

// The view's selection when it holds residues, else the whole sequence.
QMRange defaultSequenceRangeToAnalyze(QMSequenceWindowController &controller);
// The residues of 1-based inclusive fields: an empty start is the first residue, an empty
// end the last, positions outside the sequence are clamped and swapped ends are put in
// order; {QMNotFound, 0} for an empty sequence.
QMRange rangeFromSequenceStartField(const QLineEdit *startField, const QLineEdit *endField,
                                    const QMSequence &sequence);
// Sets the fields to the range, 1-based.
void presetRangeFields(QLineEdit *startField, QLineEdit *endField, QMRange range);

// In the window: selects and centres the range. In a new window: the residues extracted by
// seqret, in new documents, or the failure sheet.
void selectRange(QMSequenceWindowController &controller, QMRange range, bool openInNewWindow);
// New documents, one per sequence; or the last one replaces the window's sequence.
void analysisGaveSequences(QMSequenceWindowController &controller,
                           const QList<QMSequencePtr> &sequences, bool openInNewWindows);

// The manual pages of the programs; a beep without one.
void showHelpForPrograms(const QStringList &programs);

void sequenceSelectRange(QMSequenceWindowController &controller, QObject *sender);
void sequenceFindPattern(QMSequenceWindowController &controller, QObject *sender);

} // namespace QMSequenceWindowCommands
