#include "platform/host/uHostGenerators.h"

#include <algorithm>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uHostSql.h"

namespace mv {

namespace {
constexpr const char* kSender = "THostGenerators";

bool IsPlainIdentifier(const std::string& name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  auto digitOrSign = [](char c) { return (c >= '0' && c <= '9') || c == '$'; };
  return !name.empty() && name.size() <= 63 && letter(name.front()) &&
         std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digitOrSign(c); });
}
}  // namespace

Variant DrawGeneratorValues(const FbConnection& connection, const std::string& generator, int32_t count) {
  if (!IsPlainIdentifier(generator))
    throw EIllegalArgumentException(kSender, "Недопустимое имя генератора \"" + generator + "\"", "GetGenValues");
  if (count < 1)
    throw EIllegalArgumentException(kSender, "Число значений генератора должно быть не меньше 1", "GetGenValues");
  const int64_t last =
      QuerySql(connection, "select Gen_Id(" + generator + ", cast(? as integer)) from Single", {Variant(count)})[0][0]
          .AsInt64();
  std::vector<Variant> values;
  values.reserve(static_cast<size_t>(count));
  for (int64_t value = last - count + 1; value <= last; ++value) values.emplace_back(value);
  return Variant::MakeArray(std::move(values), 0);
}

}  // namespace mv
