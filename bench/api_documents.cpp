// The API documents: what answering GET /api/v1/openapi.json and
// /asyncapi.json costs once the document is built (a copy of the kept bytes),
// against building and writing the document for every request.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "base/json/json.hpp"
#include "base/json/value.hpp"
#include "bench/ratio_reporter.hpp"
#include "server/spec/api_documents.hpp"
#include "server/spec/asyncapi_document.hpp"
#include "server/spec/openapi_document.hpp"

namespace {

namespace server = corvalith::server;
namespace json = corvalith::json;

// Times only the copy: the reference is taken before the loop, so building the document is not
// counted.
void BM_ServeKeptOpenApi(benchmark::State& state) {
  const auto& doc = server::openapi_document_text();
  for (auto _ : state) {
    std::string body = doc.text;
    // Makes the buffer count as used, so the compiler can't drop the copy.
    benchmark::DoNotOptimize(body.data());
  }
  // Passes times document size, from which the library reports bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.text.size()));
}
BENCHMARK(BM_ServeKeptOpenApi);

// Builds the document as a value and writes it out as text on each pass, using none of the kept
// bytes.
void BM_BuildOpenApiPerRequest(benchmark::State& state) {
  for (auto _ : state) {
    std::string body = json::value_to_text(server::spec::build_openapi_document());
    benchmark::DoNotOptimize(body.data());
  }
}
BENCHMARK(BM_BuildOpenApiPerRequest);

void BM_ServeKeptAsyncApi(benchmark::State& state) {
  const auto& doc = server::asyncapi_document_text();
  for (auto _ : state) {
    std::string body = doc.text;
    benchmark::DoNotOptimize(body.data());
  }
}
BENCHMARK(BM_ServeKeptAsyncApi);

// The same comparison for the second document: the whole build and the writing fall inside the
// timed loop.
void BM_BuildAsyncApiPerRequest(benchmark::State& state) {
  for (auto _ : state) {
    std::string body = json::value_to_text(server::spec::build_asyncapi_document());
    benchmark::DoNotOptimize(body.data());
  }
}
BENCHMARK(BM_BuildAsyncApiPerRequest);

}  // namespace

int main(int argc, char** argv) {
  // The first build, as the first request pays it.
  const auto& openapi = server::openapi_document_text();
  // Both documents are fetched before the benchmarks run, so those that serve kept text find it
  // already built.
  const auto& asyncapi = server::asyncapi_document_text();
  // Dividing by 1,000 turns the microsecond count into milliseconds: 2,500 prints as 2.50.
  std::printf("openapi.json: %zu bytes, first build %.2f ms\nasyncapi.json: %zu bytes, first build %.2f ms\n\n",
              openapi.text.size(), openapi.build_time.count() / 1000.0, asyncapi.text.size(),
              asyncapi.build_time.count() / 1000.0);
  // Each pair puts the kept form first and the per-request build second, by the names registered
  // above.
  return bench::run_with_ratios(argc, argv,
                                {{"BM_ServeKeptOpenApi", "BM_BuildOpenApiPerRequest"},
                                 {"BM_ServeKeptAsyncApi", "BM_BuildAsyncApiPerRequest"}});
}
