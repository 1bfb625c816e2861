// SPDX-License-Identifier: MIT
// What drawing a lamp button costs: rendering the lamp, rebuilding a face, and an
// ordinary repaint, which must rebuild nothing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "cc_button.h"
#include "cc_button_style.h"

namespace {

void BM_RenderLamp(benchmark::State& state) {
    CCButtonStyle style;
    // DoNotOptimize keeps the compiler from dropping a render whose result nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(style.RenderLamp());
}

struct Bench {
    QWidget window;
    CCButtonStyle style;
    CCButton* button;
    // The window is the button's Qt parent and deletes it, so Bench has no delete of its own.
    Bench() : button(new CCButton(&window)) {
        button->setGeometry(0, 0, 25, 31);
        button->setText("2");
        button->SetStyle(&style);
        window.show();
        // windowHandle() is null until show() has made the native window. Ten rounds at most, so a
        // window that is never exposed cannot hang the run.
        for (int i = 0; i < 10 && !window.windowHandle()->isExposed(); ++i)
            QApplication::processEvents();
        // repaint() paints at once, where update() would only queue it, so this first paint falls
        // outside the timed loops and the counts taken before them.
        button->repaint();
    }
};

void BM_RebuildFace(benchmark::State& state) {
    Bench b;
    const int builds = b.button->faceBuilds();
    for (auto _ : state) {
        b.button->SetStyle(&b.style);
        b.button->repaint();
    }
    // Builds from the setup are subtracted: 500 new ones over 500 iterations give 1.0.
    state.counters["builds_per_iteration"] = static_cast<double>(b.button->faceBuilds() - builds) /
                                             static_cast<double>(state.iterations());
}

void BM_Repaint(benchmark::State& state) {
    Bench b;
    const int builds = b.button->faceBuilds();
    for (auto _ : state) b.button->repaint();
    if (b.button->faceBuilds() != builds) state.SkipWithError("a repaint rebuilt the face");
}

BENCHMARK(BM_RenderLamp);
BENCHMARK(BM_RebuildFace);
BENCHMARK(BM_Repaint);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first; a
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
