#pragma once
// The main of a benchmark whose jobs need a Qt application: widgets on the
// offscreen platform, the runs reported through the rounds' reporter; a
// failed run fails the program.

#include "bench/Rounds.h"

#include <QApplication>
#include <benchmark/benchmark.h>

inline int RunQtBenchmarks(int argc, char** argv, RoundsReporter& reporter) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
