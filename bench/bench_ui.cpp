// Cost of reading and building a screen layout of 60 widgets.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

using namespace engine;

namespace {

// A window: 6 panels of 9 widgets each (buttons, images, digit labels, a check box), 60 in all.
std::string sixtyWidgetLayout() {
    std::string panels;
    for (int p = 0; p < 6; ++p) {
        std::string kids;
        for (int i = 0; i < 9; ++i) {
            std::string n = "w" + std::to_string(p) + "_" + std::to_string(i);
            // x runs from 20 to 580 for i = 0 to 8, inside the 720-wide panel.
            std::string pos = "\"x\":" + std::to_string(20 + i * 70) + ",\"y\":40";
            std::string w;
            // Nine widgets cycle through four kinds: three buttons (i = 0, 4, 8) and two of each
            // other kind.
            switch (i % 4) {
                case 0:
                    // Since i stays below 10, p * 10 + i gives each button its own tag; the last
                    // one, p = 5 and i = 8, gets 58.
                    w = "{\"type\":\"Button\",\"name\":\"" + n + "\"," + pos +
                        ",\"width\":60,\"height\":40,\"tag\":" + std::to_string(p * 10 + i) + "}";
                    break;
                case 1:
                    w = "{\"type\":\"ImageView\",\"name\":\"" + n + "\"," + pos +
                        ",\"width\":60,\"height\":60}";
                    break;
                case 2:
                    w = "{\"type\":\"LabelAtlas\",\"name\":\"" + n + "\"," + pos +
                        ",\"text\":\"1234\",\"itemWidth\":20,\"itemHeight\":30}";
                    break;
                default:
                    w = "{\"type\":\"CheckBox\",\"name\":\"" + n + "\"," + pos +
                        ",\"width\":40,\"height\":40,\"selected\":true}";
                    break;
            }
            // The comma goes before every entry but the first, because JSON allows none after the
            // last.
            kids += std::string(i ? "," : "") + w;
        }
        // Panels start 180 apart and are 160 high, which leaves gaps of 20; the last covers 1000
        // to 1160 of the root's 1280.
        panels += std::string(p ? "," : "") + "{\"type\":\"Panel\",\"name\":\"panel" + std::to_string(p) +
                  "\",\"y\":" + std::to_string(100 + p * 180) +
                  ",\"width\":720,\"height\":160,\"children\":[" + kids + "]}";
    }
    // The root comes on top of the 60 widgets. The animation finds its target by name, so "panel0"
    // must match the name built in the loop above.
    return "{\"root\":{\"type\":\"Panel\",\"name\":\"root\",\"width\":720,\"height\":1280,\"children\":[" +
           panels +
           "]},\"animations\":[{\"name\":\"Add\",\"frames\":20,\"tracks\":[{\"widget\":\"panel0\","
           "\"keyframes\":"
           "[{\"frame\":0,\"scale\":0},{\"frame\":20,\"scale\":1}]}]}]}";
}

void BM_ParseAndBuildLayout(benchmark::State& state) {
    setLogQuiet(true);
    // Built before the loop, so joining the strings is not timed.
    const std::string text = sixtyWidgetLayout();
    auto* reader = ui::LayoutReader::getInstance();
    for (auto _ : state) {
        // Handing the text over on every pass is what sets this apart from BM_BuildCachedLayout,
        // which does it once.
        reader->addLayoutText("Bench_UI.ExportJson", text);
        benchmark::DoNotOptimize(reader->widgetFromJsonFile("Bench_UI.ExportJson"));
        // Drained on each pass, inside the timing, so autoreleased objects don't pile up over the
        // run.
        AutoreleasePool::instance().drain();
    }
    reader->purge();
}
BENCHMARK(BM_ParseAndBuildLayout)->Unit(benchmark::kMicrosecond);

void BM_BuildCachedLayout(benchmark::State& state) {
    setLogQuiet(true);
    auto* reader = ui::LayoutReader::getInstance();
    reader->addLayoutText("Bench_UI.ExportJson", sixtyWidgetLayout());
    for (auto _ : state) {
        ui::Widget* root = reader->widgetFromJsonFile("Bench_UI.ExportJson");
        // The last widget of the last panel; the lookup by name counts in the time.
        benchmark::DoNotOptimize(root->seekByName("w5_8"));
        AutoreleasePool::instance().drain();
    }
    reader->purge();
}
BENCHMARK(BM_BuildCachedLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
