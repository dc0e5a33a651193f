/*
 * Walks the macro rows waiting for this workplace and stores, runs or hands over each one
 * according to its kind. Execute opens the layer with a restriction and wraps the current record
 * in a TMacroRow, which tests the row, checks its author's right and handles it. A row is marked
 * only after its handling returned true, and the marks are committed together after the walk.
 * Errors of handled rows are collected on the way and raised as one exception after that commit.
 */
#include "devtools/ide/uMacroImport.h"

#include <string>
#include <vector>

#include "devtools/ide/uIDEControllers.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uHostItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TImportMacrosesToURM";
constexpr const char* kLogCategory = "Макросы";

// The rows meant for remote workplaces that this one has not handled yet.
ComPtr<IVariables> PendingRowsRestriction() {
  // Each condition takes two entries: the value under the field's name and the comparison under
  // the same name with ".Ограничение".
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.УРМЗапуск", Variant(1));
  context->Set("$Layer.УРМЗапуск.Ограничение", Variant("="));
  context->Set("$Layer.УРМВыполнен", Variant(1));
  context->Set("$Layer.УРМВыполнен.Ограничение", Variant("<>"));
  return context;
}

// One macro row of the layer's current record.
class TMacroRow {
 public:
  // Keeps a reference to the set, not a copy of the record, so the object is valid only while the
  // set stays on that row; Execute makes a new one for each step.
  TMacroRow(TStaticSet& data, IParamValues* params) : data_(data), params_(params) {}

  // Meant for remote workplaces and not handled here yet (what the opening restriction asks for,
  // checked again whatever restrictions the layer applies).
  bool Pending() const {
    // A layer without "УРМЗапуск" counts as meant for remote workplaces, while "УРМВыполнен" is
    // read without such a fallback. With no first field and a 0 in the second, the row is pending.
    const TField* remote = data_.FindField("УРМЗапуск");
    return (!remote || remote->AsInteger() == 1) && data_.FieldByName("УРМВыполнен").AsInteger() != 1;
  }
  bool HasContent() const { return !data_.FieldByName("УРМ").IsNull() && !Content().empty(); }
  std::string Content() const { return data_.FieldByName("УРМ").AsString(); }
  std::string Alias() const { return data_.FieldByName("Алиас").AsString(); }
  std::string Path() const { return data_.FieldByName("ПолныйПуть").AsString(); }
  int64_t Kind() const { return data_.FieldByName("ТипЗапуска").AsInteger(); }
  bool AutoRun() const { return data_.FieldByName("АвтозапускУРМ").AsInteger() != 0; }

  // The login that last wrote the row.
  std::string Author() const {
    // The first field that exists and is not empty wins: an empty "UpdaterUser" falls through to
    // "CreaterUser". With neither, the empty result makes the right check below fail.
    for (const char* field : {"UpdaterUser", "CreaterUser"})
      if (TField* author = data_.FindField(field); author && !author->AsString().empty()) return author->AsString();
    return {};
  }

  // Whether the row's author may put macros into the settings registry.
  bool AuthorIsTrusted() const {
    const std::string author = Author();
    auto rights = QueryAs<IRightInfo>(GetProjectServer());
    // The right is asked for the row's author, not for the user running the import. No author or
    // no IRightInfo on the project server counts as a refusal.
    return !author.empty() && rights && rights->CheckRight(kRightModify, Variant(author), 0, kObjectKindSettingsRegistry);
  }

  // Handles the row by its kind; true when it is to be marked done.
  bool Handle() {
    // False is not an error: the row stays unmarked and is met again at the next import. An
    // exception also leaves it unmarked, but is reported.
    switch (Kind()) {
      case MacroLaunch::Store:
        return Store();
      case MacroLaunch::Run:
        return AutoRun() && RunInProject();
      case MacroLaunch::HandToProject:
        return PassStreamToObject(Project().Get(), Content(), 1, 0);
      default:
        return false;
    }
  }

  void MarkDone() {
    // Changes the row in the set; the mark reaches the layer's storage with CommitUpdates at the
    // end of Execute.
    data_.Edit();
    data_.FieldByName("УРМВыполнен").SetAsInteger(1);
    data_.Post();
  }

 private:
  // Empty when params is null or has no "Проект"; RunInProject then finds no executor and returns
  // false.
  ComPtr<IUnknown> Project() const { return params_ && params_->HasValue("Проект") ? params_->Get_Value("Проект").AsUnknown() : ComPtr<IUnknown>(); }

  bool RunInProject() {
    auto executor = QueryAs<IABLScriptExecutor>(Project());
    if (!executor) return false;
    executor->SetParams(Variant::Null());
    executor->SetScriptText(Content());
    executor->Run(-1);
    return true;
  }

  bool Store() {
    // The path is checked before anything is written. The folder is then expanded once, so that
    // saving and running use the same place. If the run raises, the macro is already stored but
    // the row is not marked, so the next import stores and runs it again.
    const std::string path = Path();
    CheckMacroPath(path);
    TMacroLocation location = SplitMacroPath(path);
    location.folder = ExpandRootMacro(location.folder);
    SaveStreamToRegistry(location.folder, location.node, Content());
    if (AutoRun()) ExecABL(location.folder, location.node, {Variant()}, false);
    return true;
  }

  TStaticSet& data_;
  IParamValues* params_;
};

}  // namespace

void TImportMacrosesToURM::Execute(IParamValues* params) {
  auto layer = CreateObjectAs<ILayer>(kMacrosLayerAlias);
  if (!layer) throw EClassNotSupported(kMacrosLayerAlias);
  layer->Open(PendingRowsRestriction().Get(), true);
  TStaticSet& data = *layer->GetData();
  std::vector<std::string> failures;
  for (data.First(); !data.Eof(); data.Next()) {
    TMacroRow row(data, params);
    if (!row.Pending() || !row.HasContent()) continue;
    // Copied before the try block because the handler below needs it for the error text.
    const std::string alias = row.Alias();
    try {
      if (!row.AuthorIsTrusted()) {
        Log::Write(LogLevel::Warning, kLogCategory,
                   "Макрос \"" + alias + "\" (" + row.Path() + ") отклонён: автор \"" + row.Author() +
                       "\" не имеет права изменять реестр");
        // Skips the marking as well, so a refused row is looked at again on the next import.
        continue;
      }
      Log::Write(LogLevel::Info, kLogCategory, "Макрос \"" + alias + "\": " + row.Path());
      if (row.Handle()) row.MarkDone();
    } catch (const std::exception& e) {
      failures.push_back(alias + ": " + e.what());
      Log::Write(LogLevel::Error, kLogCategory, failures.back());
    }
  }
  // Must come before the throw below: otherwise one failed row would lose the marks of the others,
  // and their macros would be handled a second time.
  layer->CommitUpdates(false);
  if (failures.empty()) return;
  std::string message;
  // The conditional picks the string to append to: the first failure goes in as it is, later ones
  // after a line break, so "a: x" and "b: y" make two lines with no empty one.
  for (const std::string& failure : failures) (message.empty() ? message : message += "\n") += failure;
  throw EBaseException(kClassName, message, "Execute");
}

}  // namespace mv
