#include "workflow/versions/uVersionLocker.h"

#include "engine/components/uVersionsDef.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr const char* kLocksLayer = "Платформа.Блокировки.БлокировкиВерсий";

// Whether a record of the data passes the filter; the data's view is left as it was.
bool AnyPasses(TStaticSet& data, const std::string& filter) {
  TViewGuard view(data);
  data.SetFilter(filter);
  data.SetFiltered(true);
  data.First();
  return !data.Eof();
}

// Puts the data on the lock row of that version of the layer, the alias in any letter case.
bool LocateLock(TStaticSet& data, const std::string& alias, int32_t number) {
  for (data.First(); !data.Eof(); data.Next())
    if (SameText(data.FieldByName("Алиас").AsString(), alias) && data.FieldByName("Версия").Value().AsInt32Or(-1) == number)
      return true;
  return false;
}

// A context restricting a layer's query to the rows whose field holds the value (a bound value).
ComPtr<IVariables> Restriction(const char* field, const Variant& value) {
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set(std::string("$Layer.") + field, value);
  return context;
}

// A layer of the alias, made through the layers manager.
ComPtr<ILayer> CreateLayer(const char* alias) {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager->CreateLayer(Variant(alias));
}

}  // namespace

TStaticSet& TVersionLocker::VersionsInAssemblies() {
  if (!versionsInAssemblies_) {
    versionsInAssemblies_ = CreateLayer(kVersionsInAssembliesLayer);
    versionsInAssemblies_->Open(nullptr, false);
  }
  return *versionsInAssemblies_->GetData();
}

TStaticSet& TVersionLocker::ReadLocks(IVariables* restriction) {
  if (!locks_) locks_ = CreateLayer(kLocksLayer);
  locks_->Open(restriction, false);
  return *locks_->GetData();
}

std::string TVersionLocker::AssemblyTest(const std::string& alias, int32_t number) {
  TStaticSet& rows = VersionsInAssemblies();
  TViewGuard view(rows);
  rows.SetFilter("(АлиасСлоя=" + QuoteExprString(alias) + ") and (НомерВерсии=" + std::to_string(number) + ")");
  rows.SetFiltered(true);
  std::string test;
  for (rows.First(); !rows.Eof(); rows.Next())
    test += (test.empty() ? "" : " or ") + std::string("(КодСборки=") + ExprLiteral(rows.FieldByName("КодСборки").Value()) + ")";
  return test;
}

bool TVersionLocker::IsVersionLocked(const std::string& alias, int32_t number) {
  const std::string assemblies = AssemblyTest(alias, number);
  TStaticSet& locks = ReadLocks(Restriction("Блокировать", Variant(1)).Get());
  const std::string layer = "(Алиас=" + QuoteExprString(alias) + ")";
  if (!assemblies.empty()) {
    const std::string inForce = "(Блокировать=1) and (" + assemblies + ")";
    if (AnyPasses(locks, inForce + " and (Алиас is null)") || AnyPasses(locks, inForce + " and " + layer)) return true;
  }
  return AnyPasses(locks, "(Блокировать=1) and " + layer + " and (Версия=" + std::to_string(number) + ")");
}

std::string TVersionLocker::GetLockedVersions(const std::string& alias) {
  TStaticSet& locks = ReadLocks(Restriction("Алиас", Variant(alias)).Get());
  TViewGuard view(locks);
  locks.SetFilter("(Алиас=" + QuoteExprString(alias) + ") and (Блокировать<>0)");
  locks.SetFiltered(true);
  std::string numbers;
  for (locks.First(); !locks.Eof(); locks.Next())
    numbers += (numbers.empty() ? "" : ",") + locks.FieldByName("Версия").AsString();
  return numbers;
}

// The row is looked for among the rows committed now, so a row another workplace made is changed
// rather than made twice; a save refused because that row changed meanwhile raises, and the
// call can be made again.
void TVersionLocker::SetVersionLock(const std::string& alias, int32_t number, bool lock) {
  TStaticSet& data = ReadLocks(nullptr);
  ILayer& locks = *locks_;
  const bool found = LocateLock(data, alias, number);
  locks.BeginUpdates();
  try {
    if (found) {
      data.Edit();
    } else {
      data.Append();
      data.FieldByName("Алиас").SetValue(Variant(alias));
      data.FieldByName("Версия").SetValue(Variant(number));
    }
    data.FieldByName("Блокировать").SetValue(Variant(lock ? 1 : 0));
    data.Post();
  } catch (...) {
    data.Cancel();
    locks.EndUpdates();
    throw;
  }
  locks.EndUpdates();
  try {
    locks.CommitUpdates(false);
  } catch (...) {
    locks.Rollback(false);
    throw;
  }
}

void TVersionLocker::Refresh() {
  if (versionsInAssemblies_) versionsInAssemblies_->Open(nullptr, false);
}

void TVersionLocker::Finalize() {
  for (ComPtr<ILayer>* layer : {&locks_, &versionsInAssemblies_}) {
    if (*layer) QueryAs<IObject>(*layer)->Finalize();
    layer->Reset();
  }
  TBaseObject::Finalize();
}

}  // namespace mv
