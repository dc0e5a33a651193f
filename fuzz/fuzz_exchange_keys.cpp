// Exchange documents as they arrive: the bounded XML reading, the check of every element's
// children, the natural keys of every Объект element (an owner part among them) and the reading of
// its values into a record either answer or refuse.

#include "fuzz/uFuzzInput.h"
#include "sync/uExchangeFormat.h"

using namespace mv;

namespace {

TNaturalKeyLayout DetailLayout() {
  auto header = std::make_shared<TNaturalKeyLayout>();
  header->parts = {{"Код"}, {"Ссылка", true}};
  TNaturalKeyLayout detail;
  detail.parts = {{"Владелец", true, true}, {"Строка"}, {"Сумма"}};
  detail.header = header;
  return detail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TNaturalKeyLayout layout = DetailLayout();
  const std::string text = fuzz::InputText(data, size);
  fuzz::Refusable([&] {
    const TXmlDocument doc = TXmlDocument::LoadFromText(text, "fuzz");
    int version = 0;
    fuzz::Refusable([&] { version = ExchangeDocumentVersion(doc); });
    TStaticSet record;
    record.AddField("Строка", FieldType::String, 20);
    record.AddField("Сумма", FieldType::Currency);
    record.AddField("Дата", FieldType::Date);
    record.AddField("Файл", FieldType::Blob);
    record.Open();
    record.Append();
    std::vector<TExchangeField> fields;
    for (int i = 0; i < record.FieldCount(); ++i) fields.push_back({&record.Fields(i)});
    // Every element, depth first, without recursion.
    std::vector<TXmlNode> pending{doc.DocumentElement()};
    while (!pending.empty()) {
      const TXmlNode element = pending.back();
      pending.pop_back();
      fuzz::Refusable([&] { ExchangeChildElements(element); });
      for (TXmlNode child = element.FirstChild(); child; child = child.NextSibling())
        if (child.IsElement()) pending.push_back(child);
      fuzz::Refusable([&] { ObjectNaturalKey(element, layout); });
      TExchangeObjectReader reader(element, version, nullptr);
      for (const TExchangeField& field : fields) fuzz::Refusable([&] { reader.ReadValue(field); });
    }
  });
  return 0;
}
