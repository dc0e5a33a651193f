#pragma once
// Building a layer's solve information from the formulas of its fields: every formula is
// compiled into rows of the operations table (by the project's compile script unless it is one
// quoted name or expression), the operations are ordered into evaluation levels by the fields
// they read and produce, operations that can run together are merged, and the source layers,
// their parameter mappings and the field template of the calculation buffer are gathered. A
// source that the component replacements stand another layer for is described by that layer's
// prototype, kept under the name the formulas give.
//
// The compile script is the text below, run by the project's script executor with the
// arguments (field name, "", the operations table, the field descriptions or nil); the modules it
// includes, "\Библиотеки\LibRu.lib" and "\Макросы\КомпиляцияФормул.abl", are the project's. The
// formula stands in it as the expression whose value is the compiled result; routines of the
// library may append operations to the table themselves (through its dataset adapter) and give
// an empty result; a grouping operation whose "FieldsMapping" the routine set keeps that mapping
// (one fetch of several fields), any other gets "<field>=<aggregate>(<source field>)".
//
// Errors: "Ошибка в выражении для вычисления поля <field>: <message>" when the script fails,
// "Цикл при вычислении выражений для поля <field>" for formulas that depend on each other,
// "TLayerSolver.CompileExpression: исполнитель АБЛ не доступен" for a formula that needs the
// script without an executor; errors of the prototype lookup and of the source descriptions
// propagate. Nothing half-built is kept.
//
// Threads: the calculating thread only; one build at a time per builder.

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/fields/uLayerSolveInfo.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/host/uAblExecutorItf.h"

namespace mv {

struct ILayersManager;

// The text between "&" markers that stands for a character a formula cannot hold: "&gt&" >,
// "&lt&" <, "&comma&" ",", "&qt&" a double quote, "&br&" a line break.
std::string DecodeFormulaEntities(std::string text);
// The distinct identifiers of an expression (names of functions left out), in order.
std::vector<std::string> ExtractIdentifiers(std::string_view text);
// The identifiers of an expression as a comma list; a plain name stays as it is.
std::string ExtractFieldList(const std::string& text);

// The text with the layer's context values substituted: "<name>" (any letter case) becomes the
// value ("''" for an empty one), a marked segment "<!--name--default-->" the value or, when it is
// empty or no value has that name, its default text (nothing without one); a name beginning with
// "$" is also found without it. Substituted values are not read again.
std::string SubstituteLayerContext(ILayer& layer, const std::string& text);

class TSolveInfoBuilder {
 public:
  // `project` answers the host project: the owner of the script adapters and its executor.
  TSolveInfoBuilder(ILayersManager& manager, std::function<ComPtr<IUnknown>()> project);

  // The solve information of `layer`: with `fromLayer` the layer's own context values are
  // substituted into its formulas and context-dependent formulas are compiled; otherwise
  // (a prototype) they are left out. `holdLayer`: the result holds the layer (see
  // TLayerSolveInfo).
  ComPtr<TLayerSolveInfo> Build(ILayer& layer, bool fromLayer, bool holdLayer);

  // Compiles one formula into `operations`; the result is the expression the field takes, or
  // empty when the script wrote the operations itself. `layer` may be null.
  static std::string CompileExpression(IUnknown* scriptHost, IABLScriptExecutor* server, ILayer* layer,
                                       TLayerSolveOperations& operations, const std::string& formula,
                                       const std::string& fieldName);

 private:
  struct TDependency {
    std::string foreignField;  // evaluated after
    std::string primaryField;
    int type;  // 0 key of a grouping into records, 1 named in an expression, 2 inserting grouping
  };

  void BuildOperations(TLayerSolveInfo& info, bool fromLayer);
  void CompileField(TLayerSolveInfo& info, ILayerFieldsDescription& field, bool fromLayer);
  // The rounding mask of a money field (type 2 or 4; "0.00" for a type 4 without one).
  static void AddMoneyMask(TLayerSolveInfo& info, ILayerFieldsDescription& field);
  void BuildSourceLayers(TLayerSolveInfo& info);
  void BuildFieldTemplate(TLayerSolveInfo& info);
  void ComputeGroupLevels(TLayerSolveInfo& info);
  void MergeOperations(TLayerSolveOperations& operations);
  void AddDependency(const std::string& foreignField, const std::string& primaryField, int type);
  void AddExpressionDependencies(const std::string& fieldName, const std::string& expression);
  void AddGroupingDependencies(TLayerSolveOperations& operations);
  ComPtr<IABLScriptExecutor> ScriptServer();

  ILayersManager& manager_;
  std::function<ComPtr<IUnknown>()> project_;
  std::vector<TDependency> dependencies_;
  std::unordered_set<std::string> dependencyPairs_;
};

}  // namespace mv
