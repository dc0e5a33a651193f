// Speed of the exchange's own encodings, each beside its plain counterpart in the same run:
//   - the BLOB text codec encoding and decoding 64 MB of random bytes, beside Base64 of the same
//     bytes through the script library "Encoding";
//   - 100,000 Объект elements of ten attributes built in the system's DOM and saved as a
//     windows-1251 file, beside libxml2's own text writer producing the same bytes (the run checks
//     that the two files are equal).
// Prints the ratios at the end.
//
//   build/bin/bench_exchange_codec [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

#include "com/uEncodingHelper.h"
#include "platform/tarvel5/uXmlDocument.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "sync/uBlobTextCodec.h"

using namespace mv;

namespace {

// 64 << 20 is 67,108,864 bytes. The size has to stay a multiple of 8, because RandomBytes fills
// the buffer in whole 8-byte steps and a remainder would make its last copy run past the end.
constexpr size_t kBytes = 64u << 20;
constexpr int kObjects = 100'000;
constexpr int kAttributes = 10;

// Built once, on the first call, and shared by the codec benchmarks. The fixed seed gives them
// identical input in every run, and they call this before their timed loops, so the generation is
// not measured.
const std::string& RandomBytes() {
  static const std::string bytes = [] {
    std::mt19937_64 random(5);
    std::string made(kBytes, '\0');
    for (size_t i = 0; i < made.size(); i += 8) {
      const uint64_t value = random();
      std::memcpy(made.data() + i, &value, 8);
    }
    return made;
  }();
  return bytes;
}

void BM_BlobCodecEncode(benchmark::State& state) {
  auto source = MakeCom<TMemoryStream>(RandomBytes());
  for (auto _ : state) benchmark::DoNotOptimize(BlobToText(source.Get()));
}
BENCHMARK(BM_BlobCodecEncode)->Unit(benchmark::kMillisecond);

void BM_Base64Encode(benchmark::State& state) {
  auto coder = MakeCom<TEncodingHelper>();
  auto source = MakeCom<TMemoryStream>(RandomBytes());
  for (auto _ : state) {
    // The source is shared by all iterations, so without the rewind a later one would start where
    // the previous encode left the position.
    source->Seek(0, soFromBeginning, nullptr);
    auto target = MakeCom<TMemoryStream>();
    coder->EncodeStream(source.Get(), target.Get());
    benchmark::DoNotOptimize(target->Bytes().data());
  }
}
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);

void BM_BlobCodecDecode(benchmark::State& state) {
  // Encoded before the loop, so that only the decoding is timed.
  const std::string text = BlobToText(MakeCom<TMemoryStream>(RandomBytes()).Get());
  for (auto _ : state) {
    auto target = MakeCom<TMemoryStream>();
    TextToBlobStream(text, target.Get());
    benchmark::DoNotOptimize(target->Bytes().data());
  }
}
BENCHMARK(BM_BlobCodecDecode)->Unit(benchmark::kMillisecond);

void BM_Base64Decode(benchmark::State& state) {
  auto coder = MakeCom<TEncodingHelper>();
  auto encoded = MakeCom<TMemoryStream>();
  coder->EncodeStream(MakeCom<TMemoryStream>(RandomBytes()).Get(), encoded.Get());
  for (auto _ : state) {
    // Needed from the first iteration on, since the encoding above leaves the position at the end
    // of what it wrote.
    encoded->Seek(0, soFromBeginning, nullptr);
    auto target = MakeCom<TMemoryStream>();
    coder->DecodeStream(encoded.Get(), target.Get());
    benchmark::DoNotOptimize(target->Bytes().data());
  }
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);

// The process ID keeps concurrent runs apart, while equal names give equal paths within one
// process. The writer benchmark relies on that to find the DOM's file, and main to delete both.
std::string FileName(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".xml")).string();
}

std::string AttributeName(int i) { return "Поле" + std::to_string(i); }
// Numbers run on across objects: object 2, attribute 3 gives 2 * 10 + 3 = 23, and the last is
// 999,999. The non-ASCII characters all exist in windows-1251, so both writers can store them
// directly.
std::string AttributeValue(int object, int i) { return "Значение №" + std::to_string(object * kAttributes + i) + " «ёж»"; }

// Each iteration builds the whole tree and overwrites the same file. The last one stays on disk
// for the comparison in BM_ExchangeWriteTextWriter.
void BM_ExchangeWriteDom(benchmark::State& state) {
  const std::string file = FileName("bench_exchange_dom");
  for (auto _ : state) {
    TXmlDocument doc;
    doc.SetDocumentElement(doc.CreateElement("Выгрузка"));
    TXmlNode root = doc.DocumentElement();
    root.SetAttribute("Класс", "Тест.Записи");
    for (int object = 0; object < kObjects; ++object) {
      TXmlNode element = doc.CreateElement("Объект");
      doc.AppendChild(root, element);
      for (int i = 0; i < kAttributes; ++i) element.SetAttribute(AttributeName(i), AttributeValue(object, i));
    }
    doc.SaveToFile(file);
  }
}
BENCHMARK(BM_ExchangeWriteDom)->Unit(benchmark::kMillisecond);

// Borrows the string's buffer. A temporary argument lives until the end of the full expression,
// long enough for the libxml2 call, but the pointer must not be kept beyond it.
const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

void BM_ExchangeWriteTextWriter(benchmark::State& state) {
  const std::string file = FileName("bench_exchange_writer");
  for (auto _ : state) {
    xmlTextWriterPtr writer = xmlNewTextWriterFilename(file.c_str(), 0);
    xmlTextWriterStartDocument(writer, nullptr, "windows-1251", nullptr);
    xmlTextWriterStartElement(writer, X("Выгрузка"));
    xmlTextWriterWriteAttribute(writer, X("Класс"), X("Тест.Записи"));
    for (int object = 0; object < kObjects; ++object) {
      xmlTextWriterStartElement(writer, X("Объект"));
      for (int i = 0; i < kAttributes; ++i)
        xmlTextWriterWriteAttribute(writer, X(AttributeName(i)), X(AttributeValue(object, i)));
      xmlTextWriterEndElement(writer);
    }
    // Also closes the root element, which is still open here. Freeing the writer then closes the
    // file, which must happen before it is read back below.
    xmlTextWriterEndDocument(writer);
    xmlFreeTextWriter(writer);
  }
  auto read = [](const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string dom = FileName("bench_exchange_dom");
  // Runs after the timed loop. When a filter leaves out the DOM benchmark its file does not exist,
  // and the comparison is skipped.
  if (std::filesystem::exists(dom) && read(file) != read(dom))
    state.SkipWithError("the text writer's file differs from the DOM's");
}
BENCHMARK(BM_ExchangeWriteTextWriter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int code = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_BlobCodecEncode", "BM_Base64Encode");
    reporter.PrintRatio("BM_BlobCodecDecode", "BM_Base64Decode");
    reporter.PrintRatio("BM_ExchangeWriteDom", "BM_ExchangeWriteTextWriter");
  });
  // Deleted only after the run, because the writer benchmark reads the DOM's file. Removing a file
  // that a filtered run never created is not an error.
  std::filesystem::remove(FileName("bench_exchange_dom"));
  std::filesystem::remove(FileName("bench_exchange_writer"));
  return code;
}
