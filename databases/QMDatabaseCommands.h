#pragma once

// The application's database commands: "databaseFetch:" fetches the entry the user names in
// the entry panel into a document, "showDatabaseList:" shows the Databases window,
// "databaseNewQuery:" and "databaseNewBLASTQuery:" open a new MRS or BLAST query window
// with its settings sheet. The application controller sits below the databases, so they
// register the commands with it at start-up.
namespace QMDatabaseCommands {

void registerCommands();

} // namespace QMDatabaseCommands
