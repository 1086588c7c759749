// Loading speed of the text reader: a million short lines, flat and nested.
// Each timed load starts on memory given back to the system, as a tool's one
// load does (see load_timing.h).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/load_timing.h"
#include "tests/support/temp_dir.h"
#include "textdoc/textdoc.h"

namespace {

void SceneTable(textdoc::KeywordTable& t) {
    textdoc::InitKeywordTable(t);
    for (const char* s : {"#object/#end", "point", "face", "subobj", "pixelcyl"}) textdoc::AddKeyword(t, s);
}

// One "#object" block of short point lines, the shape of a big scene file.
std::string FlatText(int lines) {
    std::string text = "#object\r\n";
    for (int i = 2; i < lines; ++i) text += "  point " + std::to_string(i) + " (10,-20,30)\r\n";
    text += "#end\r\n";
    return text;
}

std::string NestedText(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "#object\n";
    for (int i = 0; i < depth; ++i) text += "#end\n";
    return text;
}

void LoadAndFree(benchmark::State& state, const std::string& text, int64_t lines) {
    textdoc::KeywordTable table;
    SceneTable(table);
    for (auto _ : state) {
        textdoc::TextDocument doc;
        textdoc::LoadDocumentFromBytes(doc, table, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        benchmark::DoNotOptimize(doc.Head);
        textdoc::FreeLines(doc);
        state.PauseTiming();
        benchsupport::ReturnFreedMemory();
        state.ResumeTiming();
    }
    textdoc::FreeKeywordTable(table);
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

void BM_LoadMillionShortLines(benchmark::State& state) {
    const int lines = 1000000;
    LoadAndFree(state, FlatText(lines), lines);
}
BENCHMARK(BM_LoadMillionShortLines)->Unit(benchmark::kMillisecond);

void BM_LoadMillionNestedBlocks(benchmark::State& state) {
    const int depth = 1000000;
    LoadAndFree(state, NestedText(depth), 2 * depth);
}
BENCHMARK(BM_LoadMillionNestedBlocks)->Unit(benchmark::kMillisecond);

// The same million lines read from a file, name resolution included.
void BM_LoadDocumentFile(benchmark::State& state) {
    const int lines = 1000000;
    testsupport::TempDir dir;
    std::string name = dir.Write("BIG.SHP", FlatText(lines));
    textdoc::KeywordTable table;
    SceneTable(table);
    for (auto _ : state) {
        textdoc::TextDocument doc;
        textdoc::LoadDocument(doc, table, name);
        benchmark::DoNotOptimize(doc.Head);
        textdoc::FreeLines(doc);
        state.PauseTiming();
        benchsupport::ReturnFreedMemory();
        state.ResumeTiming();
    }
    textdoc::FreeKeywordTable(table);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_LoadDocumentFile)->Unit(benchmark::kMillisecond);

}  // namespace
