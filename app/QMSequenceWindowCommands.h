#pragma once

#include "platform/QMRange.h"

#include <QStringList>

class QLineEdit;
class QMSequenceWindowController;

// The sequence window's range commands and pattern search, and what the database commands
// of the window share with them: presetting range fields and the sheets' help pages.
//
// Actions registered for every sequence window: "sequenceSelectRange:" (tag 1 extracts the
// selection, or the whole sequence, into a new document at once), "sequenceFindPattern:"
// and the BLAST search "sequenceBlast:"; their sheets end with "endSelectRangeSheet:",
// "endFindPatternSheet:" and "endBlastSheet:".
namespace QMSequenceWindowCommands {

void registerCommands();

// The empty-sequence sheet.
void showEmptySequenceError(QMSequenceWindowController &controller);

// Sets the fields to the range, 1-based.
void presetRangeFields(QLineEdit *startField, QLineEdit *endField, QMRange range);

// In the window: selects and centres the range. In a new window: the residues extracted by
// seqret, in new documents, or the failure sheet.
void selectRange(QMSequenceWindowController &controller, QMRange range, bool openInNewWindow);

// The manual pages of the programs; a beep without one.
void showHelpForPrograms(const QStringList &programs);

void sequenceSelectRange(QMSequenceWindowController &controller, QObject *sender);
void sequenceFindPattern(QMSequenceWindowController &controller, QObject *sender);

} // namespace QMSequenceWindowCommands
