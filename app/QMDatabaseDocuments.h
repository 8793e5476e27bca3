#pragma once

// What the databases and the document windows need of one another. The databases sit beside
// the editors and the analyses, so the application ties them.
namespace QMDatabaseDocuments {

// What fetched database entries need of the editors and the analyses to open as documents:
// structures made from their text, and a BLAST hit's residues selected in the new sequence
// window.
void registerDocumentSupport();

// A BLAST search started in a sequence window's sheet goes on in a BLAST query window of its
// own, kept by the application until it closes.
void registerBLASTQueryWindows();

} // namespace QMDatabaseDocuments
