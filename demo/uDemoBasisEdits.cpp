/*
 * Plays through a planner's edit of one basis line using the controllers, then prints the outcome.
 * A plus/minus operation is appended first, so that the typed sum has an operation to be saved
 * into. The edit then passes through saving, posting and committing in that order, and the rows
 * are read back from the operations list. The basis and that list both come from the manager and
 * are shared by these steps.
 */
#include "demo/uDemoBasisEdits.h"

#include "amendments/balancing/uBasisEditSaving.h"
#include "amendments/balancing/uBasisOperations.h"
#include "amendments/balancing/uBasisPosting.h"
#include "engine/fields/uLinkedFieldInfo.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

// Puts the named objects into a fresh parameter set and executes the controller synchronously, so
// consecutive calls run in the order written.
void Run(const char* name, std::initializer_list<std::pair<const char*, ComPtr<IUnknown>>> objects) {
  auto params = MakeCom<TParamValues>();
  for (const auto& [key, object] : objects) params->Set_AsItf(key, object);
  CreateController(name)->Execute(params.Get());
}

}  // namespace

void PrintSumTypedIntoBasis(ITruncBalanceManItf& balancing, ILayer& requests, ILayer& bindings, const std::string& code,
                            int32_t year, double typed, std::ostream& out) {
  const ComPtr<ITruncBalanceManItf> manager(&balancing);
  const ComPtr<ILayer> basis = balancing.GetCurrentBasis();
  const ComPtr<ILayer> operations = balancing.GetOpersList();
  auto append = MakeCom<TParamValues>();
  append->Set_AsItf("Поправка", ComPtr<IUnknown>(ComPtr<ILayer>(&requests)));
  append->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(operations));
  append->Set_AsString("ИмяОперации", "Плюс/минус по строкам");
  append->Set_AsItf("ОписанияОпераций", ComPtr<IUnknown>(ComPtr<ILayer>(&bindings)));
  append->Set_AsItf("Таблица", ComPtr<IUnknown>(basis));
  append->Set_AsString("КодОперации", "1");
  CreateController(kPlusMinusOperationName)->Execute(append.Get());

  TStaticSet& data = *basis->GetData();
  // Code and year together pick the line. If none matches, the function returns without printing,
  // but the operation appended above stays in the list.
  if (!data.Locate("КБК;Год", Variant::MakeArray({Variant(code), Variant(year)}))) return;
  TField& upd = data.FieldByName("СуммаUpd");
  // Taken before the field is overwritten, because the printed line shows both the old and the new
  // sum.
  const std::string before = MoneyText(upd.AsFloat());
  // The row is put into edit state and not posted here: the save controller runs first, and
  // posting is left to the controller after it.
  data.Edit();
  upd.SetAsFloat(typed);
  Run(kSaveUpdateBasisToOperName, {{"МенеджерТаблицы", manager}, {"Базис", basis}});
  Run(kDoPostForBasisName, {{"Базис", basis}});
  Run(kBasisCommitUpdatesName, {{"Слой", basis}});

  TStaticSet& list = *operations->GetData();
  // Moves to the last operation, whose name is printed and whose detail rows are listed below.
  list.Last();
  out << "Сумма, введённая в строку " << code << " " << year << " базиса (SUpd " << before << " → " << MoneyText(typed)
      << "), сохранена в последней операции плюс/минус «" << list.FieldByName("ИмяОперации").AsString() << "»:\n";
  TStaticSet& rows = *operations->GetDetail("ОписаниеОперации", false, false)->GetData();
  for (rows.First(); !rows.Eof(); rows.Next())
    out << rows.FieldByName("КБК").AsString() << " " << rows.FieldByName("Год").AsString() << ": "
        << MoneyText(rows.FieldByName("Сумма").AsFloat()) << "\n";
}

}  // namespace mv
