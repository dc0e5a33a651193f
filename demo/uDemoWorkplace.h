#pragma once
// The demo workplace: the budget database of the demo (db/schema.sql and the example of
// db/demo.sql, created when absent, as a file or on a server) opened by the host project, the engine started
// for it, and the expense layer created by its alias, opened and printed as a table with the names
// of its codes read from the handbook of codes, with its totals by year read as a grouped opening
// of the same layer; the lines a panel of restriction parameters built from metadata selects;
// codes typed into a new line checked by the handbook; then a few edits of the layer (a changed
// amount, a deleted and an inserted line) committed and shown after reopening; the summary layer
// calculated from it; the rows of the current data version of the versioned limits layer.

#include <memory>
#include <ostream>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/host/uHostProject.h"

namespace mv {

// The demo database's second user, with personal-account rights on the account 1 010 000.
inline constexpr const char* kDemoEconomist = "economist";

struct TDemoOptions {
  // A file path, or `host:/path` on a server (the server's login comes from the client
  // library's ISC_USER / ISC_PASSWORD environment).
  std::string database;
  // The login the workplace works for, one the database knows (kDemoEconomist); empty: the
  // operating-system user, registered in the database when absent.
  std::string login;
  // Also lists the registration procedures that register nothing yet and the layer's SELECT.
  bool verbose = false;
  // Where the engine's questions go; none: the headless service, which answers from a script.
  ComPtr<IDialogService> dialogs;
};

// The branch of the project's settings that is the host's class registry, and the metadata editor
// library the demo registers there (a file beside the host's own libraries).
inline constexpr const char* kDemoClassRegistry = "РеестрКлассов";
inline constexpr const char* kMetadataEditorsLibrary = "libLayers.so";

// The demo database (made when absent) with the workplace's user registered in it, and the
// engine started for it through the host project: the product's start-up runs, and the view
// wafers made from then on get their window when it installed the screens. The metadata editor
// library is registered in the project's class registry (kDemoClassRegistry), which becomes the
// host's.
struct TDemoSession {
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  bool created = false;     // the database was made now
  bool registered = false;  // the user was added to it now
  // Takes the class registry back from the host when the last copy of the session goes: the
  // registry's branch holds the project's connection, which must close before the process ends.
  std::shared_ptr<const void> classRegistry;
};
TDemoSession OpenDemoWorkplace(const TDemoOptions& options);

// The expense layer opened grouped by year with the sum of its amounts, ordered by year.
ComPtr<ILayer> OpenExpenseTotalsByYear(ILayersManager& manager);

// The demo's alias of the expense layer.
inline constexpr const char* kExpensesAlias = "бюджет.расходы";  // written as a user might, in any letter case

// The printed run.
void RunDemoWorkplace(const TDemoOptions& options, std::ostream& out);

// The codes handbook written as metadata components, one file per code, below the developers'
// export path (the folder dialog asks for it when the path is not set), through the exchange's
// named controllers.
void ExportCodeComponents(ILayersManager& manager);
// Every component file of a folder the folder dialog asks for, installed by the named folder
// import.
void ImportComponentsFolder();
// The codes handbook exported by a synchronization manager into one document set, put on the
// clipboard by the named controller.
void CopyCodesToClipboard(ILayersManager& manager);
// The document set of the clipboard imported by the named controller into the handbook of codes,
// opened for it; nothing is saved.
void PasteDocumentsFromClipboard(ILayersManager& manager);

}  // namespace mv
