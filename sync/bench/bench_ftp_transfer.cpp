// Speed of the FTP exchange's transfers beside libcurl's own easy interface in the same run,
// against a private local FTP server (pyftpdlib): 200 files of 100 KB uploaded and downloaded
// again, one connection per transfer on both sides, active mode and binary type alike.
//
//   build/bin/bench_ftp_transfer [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/zelmar5/bench/uRatioReporter.h"
#include "sync/tests/uFtpTestServer.h"
#include "sync/uFtpFileTransfer.h"

using namespace mv;
using namespace mv::testing;
namespace fs = std::filesystem;

namespace {

// Sends a set of equal files to a local FTP server and fetches them back, once through the
// exchange's transfer object and once through a new curl handle per file. Environment makes the
// source files and starts the server on first use, and both benchmarks share its folders. In each
// pass all uploads come before the downloads, because the downloads read what was just uploaded;
// 20,480,000 bytes go each way.
constexpr int kFiles = 200;
constexpr size_t kFileBytes = 100 * 1024;

struct Environment {
  fs::path folder = fs::temp_directory_path() / ("mv-bench-ftp-" + std::to_string(::getpid()));
  std::unique_ptr<TFtpTestServer> server;

  Environment() {
    // Clears whatever an earlier process with the same number may have left. The directories must
    // exist before the files are written and the server starts; server/in is where the remote
    // paths under /in/ lead.
    fs::remove_all(folder);
    for (const char* sub : {"local", "back", "server/in"}) fs::create_directories(folder / sub);
    const std::string content(kFileBytes, 'x');
    for (int i = 0; i < kFiles; ++i) std::ofstream(Local(i), std::ios::binary) << content;
    server = std::make_unique<TFtpTestServer>(folder / "server");
  }
  ~Environment() {
    // The server is stopped first, so that it no longer uses the folder when it is deleted.
    server.reset();
    fs::remove_all(folder);
  }
  std::string Local(int i) const { return (folder / "local" / (std::to_string(i) + ".xml")).string(); }
  std::string Back(int i) const { return (folder / "back" / (std::to_string(i) + ".xml")).string(); }
  static std::string Remote(int i) { return "/in/" + std::to_string(i) + ".xml"; }
};

Environment& Env() {
  static Environment environment;
  return environment;
}

void BM_ExchangeTransfer(benchmark::State& state) {
  // Without a running server the benchmark is marked as failed instead of timing refused
  // connections.
  if (!Env().server->Started()) return state.SkipWithError("no local FTP server (python3 with pyftpdlib)");
  // Made once, outside the loop, so its construction is not timed.
  std::unique_ptr<IFileTransfer> transfer =
      MakeFtpTransfer({"127.0.0.1", Env().server->Port(), kFtpUser, kFtpPassword});
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i)
      if (!transfer->Put(Env().Local(i), Env().Remote(i))) return state.SkipWithError("put failed");
    for (int i = 0; i < kFiles; ++i)
      if (!transfer->Get(Env().Remote(i), Env().Back(i))) return state.SkipWithError("get failed");
  }
}
BENCHMARK(BM_ExchangeTransfer)->Unit(benchmark::kMillisecond);

// One plain easy transfer: upload when `upload` is open for reading, else download into `download`.
bool CurlTransfer(const std::string& url, FILE* upload, FILE* download) {
  // A handle of its own for each call, and cleaning it up closes its connection, so no connection
  // is reused between files.
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERNAME, kFtpUser);
  curl_easy_setopt(curl, CURLOPT_PASSWORD, kFtpPassword);
  // The dash selects active mode and lets libcurl use the address of the control connection.
  curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  if (upload) {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // With no callbacks set, libcurl reads and writes the FILE pointer itself. Exactly one of the
    // two files must be given.
    curl_easy_setopt(curl, CURLOPT_READDATA, upload);
  } else {
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, download);
  }
  const bool done = curl_easy_perform(curl) == CURLE_OK;
  curl_easy_cleanup(curl);
  return done;
}

void BM_CurlEasy(benchmark::State& state) {
  if (!Env().server->Started()) return state.SkipWithError("no local FTP server (python3 with pyftpdlib)");
  // The first slash after the port merely separates the path, so the encoded %2F is needed to make
  // it absolute: the files land in /in/, as with Remote.
  const std::string base = "ftp://127.0.0.1:" + std::to_string(Env().server->Port()) + "/%2Fin/";
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      FILE* file = fopen(Env().Local(i).c_str(), "rb");
      const bool done = CurlTransfer(base + std::to_string(i) + ".xml", file, nullptr);
      // Closed before the result is checked, so a failed transfer doesn't leave the file open.
      fclose(file);
      if (!done) return state.SkipWithError("curl put failed");
    }
    for (int i = 0; i < kFiles; ++i) {
      FILE* file = fopen(Env().Back(i).c_str(), "wb");
      const bool done = CurlTransfer(base + std::to_string(i) + ".xml", nullptr, file);
      fclose(file);
      if (!done) return state.SkipWithError("curl get failed");
    }
  }
}
BENCHMARK(BM_CurlEasy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Done once, before any benchmark makes a curl handle.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_ExchangeTransfer", "BM_CurlEasy");
  });
}
