/*
 * Stores document signatures as database rows and reads them back by UUID. Attach must come first,
 * since Save and Load both get their query manager through Queries, which throws without one. Save
 * numbers and inserts a row inside one update bracket; Load returns the row as a data set that
 * owns its data. Exceptions stop at ComBoundary, so callers see result codes.
 */
#include "com/uSignUtilsServer.h"

#include <cstdio>
#include <memory>

#include "com/uDSignServer.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uGuid.h"
#include "platform/com/uHResult.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/uStaticSet.h"
#include "workflow/signatures/uSignatureStreams.h"

namespace mv {

namespace {

constexpr const char* kSender = "SignUtils";
// Save binds the nine placeholders by position, so a change to the columns must be repeated in its
// parameter list.
constexpr const char* kInsert =
    "insert into SignDocRecords (DocumentData, SignData, FUID, UniqueNumber, DocumentType, State, BeginState, Flag, "
    "SenderID, CreaterUser, UUID) values (?, ?, ?, ?, ?, ?, 0, ?, null, ?, ?)";
// A FUID without rows gets 1, one with two rows gets 3.
constexpr const char* kNextNumber = "select count(*) + 1 from SignDocRecords where FUID = ?";
constexpr const char* kLoad = "select DocumentData, SignData from SignDocRecords where UUID = ?";
// The longest UUID the table keeps.
constexpr size_t kMaxUuid = 50;

std::string NewUuid() {
  std::string text = LowerCase(GuidToString(NewGuid()));
  // Drops the braces at both ends: 38 characters become 36, which fits kMaxUuid.
  return text.substr(1, text.size() - 2);
}

std::string PaddedNumber(int64_t number) {
  char text[24];
  // 42 becomes 0000000042. A number of more than ten digits is written in full, and the buffer
  // holds the longest int64_t.
  std::snprintf(text, sizeof text, "%010lld", static_cast<long long>(number));
  return text;
}

}  // namespace

IQueryManager& TSignUtils::Queries(const char* method) {
  if (!queries_) throw EBaseException(kSender, "Хранилище подписей не подключено к базе ЭЦП", method, E_UNEXPECTED);
  return *queries_;
}

HRESULT TSignUtils::Attach(IUnknown* server, int32_t) {
  return ComBoundary([&] {
    ComPtr<IQueryManager> queries = QueryAs<IQueryManager>(server);
    if (!queries) throw EBaseException(kSender, "Сервер базы ЭЦП не является менеджером запросов", "Attach", E_INVALIDARG);
    // Replaced only after the check, so a failed Attach leaves the earlier manager in place.
    queries_ = std::move(queries);
  });
}

HRESULT TSignUtils::Save(int32_t, IStream* document, IStream* signature, int32_t fuid, int32_t documentType,
                         int32_t flag, int32_t, const Variant&, const Variant& state, const std::string& createrUser) {
  return ComBoundary([&] {
    IQueryManager& queries = Queries("Save");
    if (!document || !signature) throw EBaseException(kSender, "Не переданы потоки документа и подписи", "Save", E_INVALIDARG);
    // Both streams are read before the bracket opens, so a failed or oversized read touches no
    // transaction.
    const std::string documentBytes = ReadWholeStream(*document, kMaxSignedBytes, "Подписанный документ");
    const std::string signatureBytes = ReadWholeStream(*signature, kMaxSignatureBytes, "Подпись");
    queries.BeginUpdates();
    try {
      TStaticSet next;
      queries.FetchInto(kNextNumber, {Variant(fuid)}, next);
      queries.Execute(kInsert, {Variant(documentBytes), Variant(signatureBytes), Variant(fuid),
                                Variant(PaddedNumber(next.Fields(0).AsInteger())), Variant(documentType),
                                state.IsNullOrEmpty() ? Variant::Null() : state, Variant(flag),
                                Variant(createrUser), Variant(NewUuid())});
    } catch (...) {
      // The error must be set before EndUpdates, so that closing the bracket cancels the work
      // instead of committing it. The rethrow hands the failure to ComBoundary.
      queries.SetUpdateError(true);
      queries.EndUpdates();
      throw;
    }
    // Even without an exception the commit can fail, and only this result tells.
    if (!queries.EndUpdates()) throw EBaseException(kSender, "Подпись не сохранена: транзакция базы ЭЦП отменена", "Save");
  });
}

HRESULT TSignUtils::Load(const std::string& uuid, int32_t, int32_t, ComPtr<IUnknown>& data) {
  return ComBoundary([&] {
    IQueryManager& queries = Queries("Load");
    std::string key = uuid;
    // The size test keeps a lone quote from counting as both the opening and the closing one. The
    // quotes go before the length check, so a quoted UUID of 50 characters passes.
    if (key.size() >= 2 && key.front() == '\'' && key.back() == '\'') key = key.substr(1, key.size() - 2);
    if (key.empty() || key.size() > kMaxUuid)
      throw EBaseException(kSender, "Неверный UUID подписи", "Load", E_INVALIDARG);
    auto rows = std::make_unique<TStaticSet>();
    queries.FetchInto(kLoad, {Variant(key)}, *rows);
    rows->First();
    if (rows->Eof()) throw EBaseException(kSender, "В базе ЭЦП нет подписи с UUID " + key, "Load", E_INVALIDARG);
    // The adapter takes over the rows, which have to outlive this call because the caller reads
    // them later.
    data = GetOwningDataSetAdapter(nullptr, std::move(rows));
  });
}

ComPtr<IUnknown> MakeSignUtilsServer() {
  return ComPtr<IUnknown>(static_cast<ISignUtils*>(MakeCom<TSignUtils>().Get()));
}

}  // namespace mv
