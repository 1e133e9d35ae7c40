#pragma once

// The main of a benchmark program that measures against the engine rig:
// offscreen, in a sandbox of its own, with the fixture library written and the
// shows folder made.

#include "EngineRig.h"
#include "Paths.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QDir>
#include <QScopedPointer>

#include <benchmark/benchmark.h>

#include <cstdio>

// Runs every benchmark registered so far with `rig` set to the rig while they
// run; 1 when the rig cannot start. moreRows: fixture types of the benchmark's
// own beside the rig's (EngineRig::Start).
inline int RunRigBenchmarks(int argc, char** argv, EngineRig*& rig, const QString& moreRows = QString())
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestSandbox sandbox;
    QApplication app(argc, argv);
    QDir().mkpath(ShowsPath());
    if (!EngineRig::Start(moreRows)) {
        std::fprintf(stderr, "%s: the fixture library could not be written\n", argv[0]);
        return 1;
    }
    {
        QScopedPointer<EngineRig> owned(new EngineRig);
        rig = owned.data();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        rig = nullptr;
    }
    EngineRig::Stop();
    return 0;
}
