// Loading chunk records from memory, beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "VORN_RT/data/StreamUtils.h"
#include "VORN_RT/data/VD_Event.h"
#include "VORN_RT/data/VD_Switch.h"

namespace {

// A few MB of events: names, positions, pages with conditions, routes and
// scripts of text and integer operands.
const std::vector<uint8_t>& SyntheticEvents() {
    static const std::vector<uint8_t> bytes = [] {
        TVyrEvent events;
        for (int32_t e = 1; e <= 1500; ++e) {
            TVyrEventItem* event = events.GetOrCreate(e);
            event->Name = "EV" + std::to_string(e);
            event->X = e % 500;
            event->Y = e / 500;
            for (int32_t p = 1; p <= 3; ++p) {
                TVyrEventPageItem* page = event->Pages.GetOrCreate(p);
                page->GraphicName = "Chara" + std::to_string(p);
                page->Condition.Flags = 1;
                page->Condition.SwitchA = e;
                page->Commands.Clear();
                for (int32_t l = 0; l < 40; ++l) {
                    auto line = std::make_unique<TVyrEventScriptLine>();
                    line->Code = 10110 + l;
                    line->Indent = l % 3;
                    line->Text = l % 4 == 0 ? "Message text of a typical length" : "";
                    line->SetParamCount(l % 6);
                    for (int32_t i = 0; i < line->ParamCount; ++i) line->SetParam(i, i * 1000 - 3);
                    page->Commands.Add(std::move(line));
                }
            }
        }
        TMemoryStream s;
        events.SaveToStream(s);
        return s.Bytes();
    }();
    return bytes;
}

// A new list of class List loads Bytes on every iteration.
template <class List>
void LoadList(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    TMemoryStream stream(bytes);
    for (auto _ : state) {
        List list;
        stream.SetPosition(0);
        list.LoadFromStream(stream);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_CatalogLoadEvents(benchmark::State& state) { LoadList<TVyrEvent>(state, SyntheticEvents()); }
BENCHMARK(BM_CatalogLoadEvents)->Unit(benchmark::kMillisecond);

// 300,000 short rows stored in ascending or in descending id order: the
// descending list must load in about the same time, not in quadratic time.
const std::vector<uint8_t>& ManyRows(bool descending) {
    static const auto make = [](bool down) {
        TMemoryStream s;
        const int32_t n = 300000;
        WriteBerInt(s, n);
        for (int32_t i = 0; i < n; ++i) {
            WriteBerInt(s, down ? n - i : i + 1);
            WriteBerInt(s, 0);  // the row's closing 0: a row at its reset values
        }
        return s.Bytes();
    };
    static const std::vector<uint8_t> ascending = make(false), descendingRows = make(true);
    return descending ? descendingRows : ascending;
}

void BM_CatalogLoadManyRows(benchmark::State& state) {
    LoadList<TVyrSwitch>(state, ManyRows(state.range(0) != 0));
    state.SetLabel(state.range(0) ? "descending" : "ascending");
}
BENCHMARK(BM_CatalogLoadManyRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CatalogMemcpyReference(benchmark::State& state) {
    const auto& bytes = SyntheticEvents();
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CatalogMemcpyReference)->Unit(benchmark::kMillisecond);

}  // namespace
