#pragma once

#include <functional>
#include <memory>

class QMBLASTQuery;
class QObject;
class QMSequenceWindowController;

// The sequence window's BLAST search ("sequenceBlast:"): its sheet "SequenceBLAST" offers
// the databases that run BLAST searches and the range; the program follows the chosen
// database's molecule type and the sequence's. Confirming starts a BLAST query of a copy of
// the range's residues and hands it to the query window opener. The sheet's database menu
// lives only while the sheet is up.
namespace QMSequenceWindowBLAST {

// Takes a started query and shows it in a query window; the query windows set it. Without
// one a started query has nowhere to go and ends with the command.
using QueryWindowOpener =
    std::function<void(std::unique_ptr<QMBLASTQuery> query, QMSequenceWindowController &window)>;
void setQueryWindowOpener(QueryWindowOpener opener);

void sequenceBlast(QMSequenceWindowController &controller, QObject *sender);

} // namespace QMSequenceWindowBLAST
