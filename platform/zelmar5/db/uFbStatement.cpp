/*
 * Prepares a statement once, keeps the bound values on the client and packs them into one
 * parameter message at each run. Bind converts a value, picks its wire type and marks the message
 * stale when the value no longer fits it. Execute, ExecuteForRow and Open first go through
 * WriteParams, which rebuilds a stale message and then fills it. The offsets belong to the message
 * they were read from, so message_, messageLayout_ and messageBuffer_ must change together.
 */
#include "platform/zelmar5/db/uFbStatement.h"

#include <algorithm>
#include <cstring>

namespace mv {

namespace {
constexpr const char* kSender = "FbStatement";
constexpr unsigned kCharSetUtf8 = 4;
// 32767 bytes less the two-byte count that precedes the text.
constexpr unsigned kMaxVarCharBytes = 32765;
// The length of a blob segment is a 16-bit number, so longer values go in pieces.
constexpr size_t kBlobSegment = 65535;

// Copies exactly sizeof(T) bytes, so T must match the type the message describes at that offset.
// memcpy spares the byte buffer any demand on alignment.
template <class T>
void Store(std::vector<unsigned char>& buffer, unsigned offset, const T& value) {
  std::memcpy(buffer.data() + offset, &value, sizeof value);
}
}  // namespace

FbStatement::FbStatement(FbTransaction& transaction, std::string_view sql) : status_(kSender) {
  // The transaction must have begun, since Handle() raises otherwise. The prefetch flag brings the
  // descriptions read below along with the prepare.
  statement_ = FbRef<Firebird::IStatement>(
      transaction.Attachment()->prepare(&status_, transaction.Handle(), static_cast<unsigned>(sql.size()), sql.data(),
                                        SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
  declaredInput_ = FbRef<Firebird::IMessageMetadata>(statement_->getInputMetadata(&status_));
  for (const FbColumn& declared : DescribeColumns(status_, declaredInput_.get()))
    params_.push_back(MakeParam(declared));
  output_ = FbRef<Firebird::IMessageMetadata>(statement_->getOutputMetadata(&status_));
  columns_ = std::make_shared<const std::vector<FbColumn>>(DescribeColumns(status_, output_.get()));
  rowLength_ = output_->getMessageLength(&status_);
  changesSchema_ = statement_->getType(&status_) == isc_info_sql_stmt_ddl;
}

// Chooses the starting wire type from the declared one. SMALLINT travels as 32 bits and FLOAT as a
// double, leaving the narrowing to the server. For NUMERIC, Double is only a start: WireFor
// decides again for each bound value.
FbStatement::Param FbStatement::MakeParam(const FbColumn& declared) {
  Param p;
  p.declared = declared;
  switch (declared.type) {
    case FbColumnType::SmallInt:
    case FbColumnType::Integer: p.wire = Wire::Int32; break;
    case FbColumnType::BigInt: p.wire = Wire::Int64; break;
    case FbColumnType::Numeric:
    case FbColumnType::Float:
    case FbColumnType::Double: p.wire = Wire::Double; break;
    case FbColumnType::Date: p.wire = Wire::Date; break;
    case FbColumnType::Time: p.wire = Wire::Time; break;
    case FbColumnType::Timestamp: p.wire = Wire::Timestamp; break;
    case FbColumnType::Boolean: p.wire = Wire::Boolean; break;
    case FbColumnType::TextBlob:
    case FbColumnType::Blob: p.wire = Wire::Blob; break;
    // Everything else goes as text, with the declared byte length as the first reservation.
    default: p.textLength = declared.length; break;
  }
  return p;
}

FbStatement::Wire FbStatement::WireFor(const Param& p, const Variant& value) {
  if (p.declared.type != FbColumnType::Numeric) return p.wire;
  // A scaled parameter takes integers and currency exactly and lets the server rescale them.
  switch (value.Type()) {
    case VarType::Currency: return Wire::Currency;
    case VarType::Boolean:
    case VarType::Int32:
    // Sent with scale 0: 7 for a NUMERIC(18,4) travels as 7, and the server stores it as 70000
    // ten-thousandths.
    case VarType::Int64: return Wire::Int64;
    default: return Wire::Double;
  }
}

// Converts before touching the parameter's state, so a conversion that raises leaves the earlier
// value bound.
void FbStatement::Bind(int index, const Variant& value) {
  if (index < 0 || index >= ParamCount())
    throw EIndexOutOfBoundsException(kSender, "Нет параметра с номером " + std::to_string(index));
  Param& p = params_[index];
  if (value.IsNullOrEmpty()) {
    // The wire type and reserved length stay, so a null never makes the message stale.
    p.null = true;
    return;
  }
  const Wire wire = WireFor(p, value);
  switch (wire) {
    case Wire::Int32: p.integer = value.AsInt32(); break;
    case Wire::Int64: p.integer = value.AsInt64(); break;
    case Wire::Currency: p.integer = value.AsCurrency(); break;
    case Wire::Double: p.number = value.AsDouble(); break;
    case Wire::Date:
    case Wire::Time:
    case Wire::Timestamp: p.number = value.AsDate(); break;
    case Wire::Boolean: p.integer = value.AsBool(); break;
    case Wire::Text:
    case Wire::Blob: p.text = value.AsString(); break;
  }
  p.null = false;
  // The message describes one type per parameter. A NUMERIC bound first to an integer and then to
  // a double needs a new description.
  if (wire != p.wire) messageStale_ = true;
  p.wire = wire;
  if (wire == Wire::Text && p.text.size() > p.textLength) {
    // Room for this value and some longer ones, so that the message is not rebuilt each time.
    p.textLength = std::max(static_cast<unsigned>(p.text.size()), std::min(2 * p.textLength, kMaxVarCharBytes));
    messageStale_ = true;
  }
}

// Builds a message that fits the current wire types and lengths. Only descriptions change here;
// the values stay in params_, and WriteParams copies them all afterwards.
void FbStatement::PrepareMessage() {
  FbRef<Firebird::IMetadataBuilder> builder(declaredInput_->getBuilder(&status_));
  for (unsigned i = 0; i < params_.size(); ++i) {
    const Param& p = params_[i];
    // The scale is set even when it is 0, because the builder starts from the declared
    // description: with the -4 of a NUMERIC(18,4) left in place, the integer 12 would be read as
    // 0.0012.
    auto describe = [&](unsigned sqlType, unsigned length, int scale = 0) {
      builder->setType(&status_, i, sqlType);
      builder->setLength(&status_, i, length);
      builder->setScale(&status_, i, scale);
    };
    switch (p.wire) {
      case Wire::Int32: describe(SQL_LONG, sizeof(int32_t)); break;
      case Wire::Int64: describe(SQL_INT64, sizeof(int64_t)); break;
      // Currency is an integer of ten-thousandths, so 12.5 is sent as 125000 with scale -4.
      case Wire::Currency: describe(SQL_INT64, sizeof(int64_t), -4); break;
      case Wire::Double: describe(SQL_DOUBLE, sizeof(double)); break;
      case Wire::Date: describe(SQL_TYPE_DATE, sizeof(ISC_DATE)); break;
      case Wire::Time: describe(SQL_TYPE_TIME, sizeof(ISC_TIME)); break;
      case Wire::Timestamp: describe(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP)); break;
      case Wire::Boolean: describe(SQL_BOOLEAN, sizeof(FB_BOOLEAN)); break;
      case Wire::Text: {
        // The length leaves out the two-byte count, for which the message adds room itself.
        describe(SQL_VARYING, p.textLength);
        const bool declaredText = p.declared.type == FbColumnType::Char || p.declared.type == FbColumnType::VarChar;
        builder->setCharSet(&status_, i, declaredText ? p.declared.charSet : kCharSetUtf8);
        break;
      }
      case Wire::Blob:
        describe(SQL_BLOB, sizeof(ISC_QUAD));
        builder->setSubType(&status_, i, p.declared.subType);
        builder->setCharSet(&status_, i, p.declared.charSet);
        break;
    }
  }
  message_ = FbRef<Firebird::IMessageMetadata>(builder->getMetadata(&status_));
  // New types and lengths move the slots, so the offsets are read again from the finished message.
  messageLayout_ = DescribeColumns(status_, message_.get());
  messageBuffer_.assign(message_->getMessageLength(&status_), 0);
  // Cleared last: if a step above raises, the next run builds the message again.
  messageStale_ = false;
}

void FbStatement::WriteParams(FbTransaction& transaction) {
  // Without parameters message_ stays null and the buffer empty, and that is what the server call
  // receives.
  if (params_.empty()) return;
  if (messageStale_) PrepareMessage();
  for (size_t i = 0; i < params_.size(); ++i) {
    const Param& p = params_[i];
    const FbColumn& slot = messageLayout_[i];
    // The indicator is 16 bits wide. The explicit type matters, since the conditional yields an
    // int and would otherwise overwrite two more bytes.
    Store<int16_t>(messageBuffer_, slot.nullOffset, p.null ? -1 : 0);
    // The value slot may keep bytes of an earlier run; the indicator of -1 makes the server ignore
    // them.
    if (p.null) continue;
    switch (p.wire) {
      case Wire::Int32: Store(messageBuffer_, slot.offset, static_cast<int32_t>(p.integer)); break;
      case Wire::Int64:
      case Wire::Currency: Store(messageBuffer_, slot.offset, p.integer); break;
      case Wire::Double: Store(messageBuffer_, slot.offset, p.number); break;
      case Wire::Date: Store(messageBuffer_, slot.offset, FbTimestampFromDays(p.number).timestamp_date); break;
      case Wire::Time: Store(messageBuffer_, slot.offset, FbTimestampFromDays(p.number).timestamp_time); break;
      case Wire::Timestamp: Store(messageBuffer_, slot.offset, FbTimestampFromDays(p.number)); break;
      case Wire::Boolean: Store<FB_BOOLEAN>(messageBuffer_, slot.offset, p.integer != 0); break;
      case Wire::Text:
        // SQL_VARYING is a 16-bit byte count followed by the bytes. Bind has already reserved room
        // for the whole text.
        Store(messageBuffer_, slot.offset, static_cast<uint16_t>(p.text.size()));
        std::memcpy(messageBuffer_.data() + slot.offset + sizeof(uint16_t), p.text.data(), p.text.size());
        break;
      case Wire::Blob: WriteBlob(transaction, p, slot.offset); break;
    }
  }
}

// Creates a new blob in the given transaction at each run and puts its id into the message; the
// content itself travels separately, before the statement runs.
void FbStatement::WriteBlob(FbTransaction& transaction, const Param& p, unsigned offset) {
  ISC_QUAD id{};
  FbRef<Firebird::IBlob> blob(transaction.Attachment()->createBlob(&status_, transaction.Handle(), &id, 0, nullptr));
  // 100000 bytes go as segments of 65535 and 34465. An empty text writes no segment and leaves an
  // empty blob.
  for (size_t pos = 0; pos < p.text.size(); pos += kBlobSegment) {
    const size_t length = std::min(kBlobSegment, p.text.size() - pos);
    blob->putSegment(&status_, static_cast<unsigned>(length), p.text.data() + pos);
  }
  blob->close(&status_);
  // A successful close has already released the interface, so the reference must not release it
  // again. If close raises, this line is skipped and the reference still cleans up.
  blob.Forget();
  Store(messageBuffer_, offset, id);
}

void FbStatement::Execute(FbTransaction& transaction) {
  WriteParams(transaction);
  statement_->execute(&status_, transaction.Handle(), message_.get(), messageBuffer_.data(), nullptr, nullptr);
}

bool FbStatement::ExecuteForRow(FbTransaction& transaction) {
  WriteParams(transaction);
  std::vector<unsigned char> row(rowLength_);
  statement_->execute(&status_, transaction.Handle(), message_.get(), messageBuffer_.data(), output_.get(), row.data());
  // Indicators alone decide: 0 means a value is present. A statement without columns gives false
  // too.
  return std::any_of(columns_->begin(), columns_->end(), [&](const FbColumn& c) {
    int16_t null;
    std::memcpy(&null, row.data() + c.nullOffset, sizeof null);
    return null == 0;
  });
}

int64_t FbStatement::RowsAffected() { return static_cast<int64_t>(statement_->getAffectedRecords(&status_)); }

FbResultSet FbStatement::Open(FbTransaction& transaction) {
  WriteParams(transaction);
  FbRef<Firebird::IResultSet> cursor(statement_->openCursor(&status_, transaction.Handle(), message_.get(),
                                                            messageBuffer_.data(), output_.get(), 0));
  // Results share one column description with the statement through columns_, so opening a cursor
  // does not copy it.
  return FbResultSet(std::move(cursor), columns_, rowLength_, FbRef<Firebird::IAttachment>::Share(transaction.Attachment()),
                     FbRef<Firebird::ITransaction>::Share(transaction.Handle()));
}

}  // namespace mv
