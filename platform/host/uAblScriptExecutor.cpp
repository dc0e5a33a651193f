/*
 * Holds a script source, the name of its entry routine, its parameters and its result, and
 * compiles the source only when a run needs it. A caller sets the source through SetScriptText or
 * LoadMacro, passes parameters, calls Run and then reads the result and the changed parameters;
 * RunMacro does this in one call. Compiled programs are kept in programs_ and used again while the
 * modules they include stay the same.
 */
#include "platform/host/uAblScriptExecutor.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uAblCompiler.h"

namespace mv {

namespace {

// Sources set as plain text share this name, so their keys in programs_ differ only by the text.
constexpr const char* kScriptTextName = "<текст сценария>";
// More distinct scripts than a workplace runs; past it the kept programs are dropped.
constexpr size_t kMaxKeptPrograms = 64;

// Trailing separators are dropped before one is added, so a path with or without them gives the
// same name. An empty path returns the macro name unchanged, which RunMacro uses to pass a full
// name.
std::string MacroFullName(const std::string& modulePath, const std::string& macroName) {
  std::string path = modulePath;
  while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path.empty() ? macroName : path + "\\" + macroName;
}

}  // namespace

TAblScriptExecutor::TAblScriptExecutor(TAblModuleResolver resolver) : resolver_(std::move(resolver)) {
  AddStandardRoutines(routines_);
}

void TAblScriptExecutor::AddRoutine(std::string name, int minArgs, int maxArgs, TAblNativeRoutine::Body body) {
  routines_.Add(std::move(name), minArgs, maxArgs, std::move(body));
  programs_.clear();  // kept programs bound the routines they were compiled with
}

void TAblScriptExecutor::SetParams(const Variant& params) {
  if (params.IsNullOrEmpty()) {
    params_.clear();
    paramsLow_ = 0;
    return;
  }
  // Refuses a wrong value before anything is assigned, so the earlier parameters survive the
  // exception.
  if (!params.IsArray() || params.Array().Dimensions() != 1)
    throw EIllegalArgumentException(ClassName(), "Параметры сценария должны быть одномерным массивом", "SetParams");
  params_ = params.Array().Items();
  // Kept so that GetParams can rebuild the array with its bounds: items numbered from 1 come back
  // numbered from 1.
  paramsLow_ = params.Array().LowBound();
}

Variant TAblScriptExecutor::GetParams() { return Variant::MakeArray(params_, paramsLow_); }

void TAblScriptExecutor::SetScriptText(const std::string& text) {
  source_ = TAblModuleSource{kScriptTextName, text, {}};
}

void TAblScriptExecutor::LoadMacro(const std::string& modulePath, const std::string& macroName) {
  const std::string fullName = MacroFullName(modulePath, macroName);
  std::optional<TAblModuleSource> source = resolver_(fullName);
  // A name that resolves to a native library isn't a macro. source_ is replaced only after this
  // check, so a failed load leaves the previous one in place.
  if (!source || !source->nativeLibrary.empty())
    throw EBaseException(ClassName(), "Макрос \"" + fullName + "\" не найден", "LoadMacro");
  source->name = fullName;
  source_ = std::move(source);
}

void TAblScriptExecutor::Run(int32_t) {
  if (!source_) throw EBaseException(ClassName(), "Сценарий для выполнения не задан", "Run");
  // Holding the pointer keeps the program alive if programs_ is cleared during the run.
  const std::shared_ptr<const TAblProgram> program = Program();
  const TAblRoutine* entry = program->FindEntry(routine_);
  if (!entry)
    throw EBaseException(ClassName(),
                         "Процедура \"" + routine_ + "\" не найдена в модуле \"" + program->MainModule() + "\"", "Run");
  // The script works on a copy, which goes back to params_ only after success. A failed run leaves
  // the parameters as they were and the result empty.
  std::vector<Variant> args = params_;
  const TAblRunLimits limits = limits_;  // a script may change them through its host while it runs
  result_ = Variant();
  result_ = program->Run(*entry, args, catalog_, limits);
  params_ = std::move(args);
}

// The added routines, limits, editor and kept programs stay for the next script.
void TAblScriptExecutor::Reset() {
  source_.reset();
  routine_.clear();
  params_.clear();
  paramsLow_ = 0;
  result_ = Variant();
}

void TAblScriptExecutor::EditMacro(int32_t mode) {
  if (mode != kAblEditMacro)
    throw EIllegalArgumentException(ClassName(), "Неизвестный режим редактора " + std::to_string(mode), "EditMacro");
  if (!source_) throw EBaseException(ClassName(), "Макрос для редактирования не загружен", "EditMacro");
  if (!editor_) throw EBaseException(ClassName(), "Редактор макросов не подключен", "EditMacro");
  editor_(source_->name, source_->text);
}

Variant TAblScriptExecutor::RunMacro(const std::string& fullName, const Variant& params, int32_t flags) {
  LoadMacro({}, fullName);
  SelectMacro({});
  SetParams(params);
  Run((flags & kAblRunDebug) ? armAlternative : armNormal);
  return result_;
}

std::shared_ptr<const TAblProgram> TAblScriptExecutor::Program() {
  const std::string key = source_->name + '\n' + source_->text;
  // The main text is part of the key, so only the includes need checking. An outdated program is
  // compiled again, and insert_or_assign replaces it under the same key.
  if (auto kept = programs_.find(key); kept != programs_.end() && IsCurrent(*kept->second)) return kept->second;
  auto program = CompileAblProgram(*source_, TAblCompileEnv{resolver_, routines_, catalog_});
  if (programs_.size() >= kMaxKeptPrograms) programs_.clear();
  programs_.insert_or_assign(key, program);
  return program;
}

// Asks the resolver for each include again, on every run that finds a kept program. A module that
// is gone counts as changed.
bool TAblScriptExecutor::IsCurrent(const TAblProgram& program) const {
  try {
    for (const auto& include : program.Includes()) {
      const std::optional<TAblModuleSource> now = resolver_(include.path);
      if (!now || now->text != include.text || now->nativeLibrary != include.nativeLibrary) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;  // compiling again reports what the resolver refuses
  }
}

}  // namespace mv
