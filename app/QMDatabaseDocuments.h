#pragma once

// What fetched database entries need of the editors and the analyses to open as documents:
// structures made from their text, and a BLAST hit's residues selected in the new sequence
// window. The databases sit beside those libraries, so the application ties them.
namespace QMDatabaseDocuments {

void registerDocumentSupport();

} // namespace QMDatabaseDocuments
