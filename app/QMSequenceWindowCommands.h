#pragma once

#include "platform/QMRange.h"

class QObject;
class QMSequenceWindowController;

// The sequence window's range commands and pattern search.
//
// Actions registered for every sequence window: "sequenceSelectRange:" (tag 1 extracts the
// selection, or the whole sequence, into a new document at once), "sequenceFindPattern:"
// and the BLAST search "sequenceBlast:"; their sheets end with "endSelectRangeSheet:",
// "endFindPatternSheet:" and "endBlastSheet:".
namespace QMSequenceWindowCommands {

void registerCommands();

// In the window: selects and centres the range. In a new window: the residues extracted by
// seqret, in new documents, or the failure sheet.
void selectRange(QMSequenceWindowController &controller, QMRange range, bool openInNewWindow);

void sequenceSelectRange(QMSequenceWindowController &controller, QObject *sender);
void sequenceFindPattern(QMSequenceWindowController &controller, QObject *sender);

} // namespace QMSequenceWindowCommands
