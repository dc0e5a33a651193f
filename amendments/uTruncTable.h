#pragma once
// The amendments table: a budget data layer prepared to show, beside each line's amounts, one
// block of generated columns per request of an amendment (uTruncTableModel.h fixes their names
// and positions), and the registration of its controllers.
//
// "РеестрПоправок.ТаблицаПоправок.ПодготовитьСлой" (TPrepareTruncTable), all required:
//   "Поправки"   ILayer  the requests of the amendment (rejected ones take no part)
//   "Таблица"    ILayer  the data layer to prepare
//   "ПолеСуммы"  text    comma list of the sum fields that get operation columns
//   "ПоляСумм"   text    comma list of every sum field of the table
// It rewrites the table's fields description (generated columns of an earlier preparation go,
// the table's own fields become read-only), adds the columns of every request whose operations
// (other than type 4) name the table's layer, wires each result column to compute itself from the
// column before it and from its data column, rebuilds the dataset and puts its rows back with
// their pending changes. Preparing again gives the same description. On the summary form of
// budget planning with "ПланированиеБА.ПоказыватьПорезаннуюВерсию" = "да" and a paired assembly it
// also adds the eight summary columns.
//
// A failure (a missing binding, an operation type without columns, more requests, operations or
// sum fields than the column scheme holds, a sum field name that is no identifier) leaves the
// table as it was: its description, fields and rows with their pending changes.
//
// Threads: the host thread. Errors: CheckRequiredParams's, EStaticSetExpected, EBaseException with
// the messages below, EIllegalArgumentException of the column scheme.

#include <cstdint>
#include <string>

#include "amendments/uTruncTableModel.h"
#include "platform/orvanta/uVersionsDefItf.h"

namespace mv {

inline constexpr const char* kSummaryFormAlias = "ПланированиеБА.ФормыВвода.СводнаяФорма";
inline constexpr const char* kShowPairedVersionProperty = "ПланированиеБА.ПоказыватьПорезаннуюВерсию";

class TPrepareTruncTable : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Adds the data column (position P) and the result column (P + 1) of the operation `operations`
// stands on for the sum field `sum`, links the base column (`sum` itself or an earlier result
// column) into the result column's handler, and returns the result column's name. Descriptions
// that exist already are kept. Raises "В таблице резанья не поддерживается тип операции: <code>"
// and "uTruncTable.AppendColumnForOperData: не найдено поле <name>".
std::string AppendColumnForOperData(ILayerFieldsDescription& fields, ILayer& operations, int32_t position,
                                    ILayer& operationData, const std::string& baseColumn, const std::string& sum);

// Whether the summary columns of the paired data version belong on `table`: the property above
// is "да" and the table is the summary form.
bool ShowsPairedVersion(ILayer& table);

// The assembly of the other data type (need or distribution) paired with assembly `assemblyID`;
// empty when there is none.
ComPtr<IAssemblyDef> FindPairedAssembly(int32_t assemblyID);

// The registration procedure of the slot "RegisterTruncTableControllers".
void RegisterTruncTableControllers();

}  // namespace mv
