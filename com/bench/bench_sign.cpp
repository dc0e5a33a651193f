// Signing and checking exported documents through the library's signing server, beside bare CMS
// calls over the same bytes, in one run:
//   - BM_SignExported: 200 documents of 50 attributes, each prepared as a jump prepares it (the
//     excluded attributes removed, the exchange's formatting), signed by TDSign, aligned with
//     the stored text and verified by TDSign;
//   - BM_BareCms: the same 200 formatted texts signed with CMS_sign and verified with CMS_verify.
// Prints the ratio at the end.
//
//   build/bin/bench_sign [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <openssl/cms.h>
#include <openssl/pem.h>

#include <vector>

#include "com/uDSignServer.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "workflow/signatures/tests/uTestCertificates.h"
#include "workflow/signatures/uSignedXml.h"

using namespace mv;

namespace {

constexpr int kDocuments = 200;
constexpr int kAttributes = 50;

// An exported document as the synchronization manager writes it.
TXmlDocument ExportedDocument(int number) {
  TXmlDocument document;
  TXmlNode root = document.CreateElement("Документ");
  document.SetDocumentElement(root);
  root.SetAttribute("Класс", "Заявки");
  TXmlNode object = document.CreateElement("Объект");
  document.AppendChild(root, object);
  object.SetAttribute("ID", std::to_string(number));
  object.SetAttribute("CryptoStatus", "10");
  for (int i = 0; i < kAttributes; ++i)
    object.SetAttribute("Поле" + std::to_string(i), "значение " + std::to_string(number * kAttributes + i));
  return document;
}

const std::vector<std::string>& FormattedTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    const TAttributeNames excluded = SignatureExclusions();
    for (int i = 0; i < kDocuments; ++i) {
      TXmlDocument document = ExportedDocument(i);
      RemoveExcludedAttributes(document, excluded);
      made.push_back(SignedTextOf(document));
    }
    return made;
  }();
  return texts;
}

void BM_SignExported(benchmark::State& state) {
  const auto& certificates = testing::Certificates();
  auto signer = MakeCom<TDSign>();
  signer->SetCryptoParams(certificates.Params("user"));
  const TAttributeNames excluded = SignatureExclusions();
  for (auto _ : state) {
    for (int i = 0; i < kDocuments; ++i) {
      TXmlDocument document = ExportedDocument(i);
      RemoveExcludedAttributes(document, excluded);
      const std::string text = SignedTextOf(document);
      auto xml = MakeCom<TMemoryStream>(text);
      auto signature = MakeCom<TMemoryStream>();
      bool done = false;
      signer->Sign(xml.Get(), signature.Get(), done);
      auto aligned = MakeCom<TMemoryStream>(AlignSignedXml(text, text, excluded));
      std::string message;
      bool valid = false;
      signer->Verify(aligned.Get(), signature.Get(), message, valid);
      if (!done || !valid) state.SkipWithError("signature does not hold");
    }
  }
}
BENCHMARK(BM_SignExported)->Unit(benchmark::kMillisecond);

void BM_BareCms(benchmark::State& state) {
  const auto& certificates = testing::Certificates();
  BIO* in = BIO_new_file((certificates.folder / "user.crt").string().c_str(), "rb");
  X509* certificate = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
  BIO_free(in);
  in = BIO_new_file((certificates.folder / "user.key").string().c_str(), "rb");
  EVP_PKEY* key = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
  BIO_free(in);
  X509_STORE* store = X509_STORE_new();
  X509_STORE_load_file(store, (certificates.folder / "ca.crt").string().c_str());
  const std::vector<std::string>& texts = FormattedTexts();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      BIO* content = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
      CMS_ContentInfo* cms = CMS_sign(certificate, key, nullptr, content, CMS_DETACHED | CMS_BINARY);
      BIO_free(content);
      content = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
      if (CMS_verify(cms, nullptr, store, content, nullptr, CMS_BINARY) != 1) state.SkipWithError("CMS_verify failed");
      BIO_free(content);
      CMS_ContentInfo_free(cms);
    }
  }
  X509_STORE_free(store);
  EVP_PKEY_free(key);
  X509_free(certificate);
}
BENCHMARK(BM_BareCms)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv,
                       [](const RatioReporter& reporter) { reporter.PrintRatio("BM_SignExported", "BM_BareCms"); });
}
