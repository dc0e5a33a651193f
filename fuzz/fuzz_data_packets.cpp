// Data packets of the remote registry: any bytes are read into a dataset or refused, and a
// refusal leaves the dataset as it was; what was read writes a packet that reads back to itself.

#include "fuzz/uFuzzInput.h"
#include "metaeditors/documents/uDataPacket.h"

using namespace mv;

namespace {

std::string Snapshot(TStaticSet& set) {
  return set.FieldCount() == 1 && set.RecordCount() == 1 ? set.Fields(0).AsString() : std::string("changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string packet = fuzz::InputText(data, size);
  TStaticSet target;
  target.AddField("Before", FieldType::String, 10);
  target.Open();
  target.Append();
  target.Fields(0).SetAsString("как было");
  target.Post();
  bool read = false;
  fuzz::Refusable([&] {
    documents::ReadDataPacket(packet, target);
    read = true;
  });
  if (!read) {
    if (Snapshot(target) != "как было") __builtin_trap();  // a refused packet changed the target
    return 0;
  }
  const std::string written = documents::WriteDataPacket(target);
  TStaticSet again;
  documents::ReadDataPacket(written, again);
  if (documents::WriteDataPacket(again) != written) __builtin_trap();
  return 0;
}
