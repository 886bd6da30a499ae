// The Encrypt button end to end in a shown window (offscreen): reading both fields, the
// conversion to the core's text, the core, and Qt laying out and painting the result. The
// core_share counter is the part of that the core takes on the same converted inputs.
// CreateWindows against CreateBareWindow shows what start-up costs beyond a bare Qt window.
#include "aboutf.h"
#include "main.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <drenvik/cipher.h>
#include <string>

namespace {

// Lower-case words of five with single spaces: prepared like typed text, a space every sixth.
QString TypedText(qsizetype bytes, int seed) {
    QString text;
    text.reserve(bytes);
    for (qsizetype i = 0; i < bytes; ++i) {
        text += (i % 6 == 5) ? QLatin1Char(' ')
                             : QLatin1Char(static_cast<char>('a' + (i * 7 + seed) % 26));
    }
    return text;
}

std::string CoreText(const QString& field) {
    return drenvik::TextFromCodePoints(field.toStdU32String());
}

void EncryptInWindow(benchmark::State& state) {
    drenvik::TForm1 form;
    form.show();
    QApplication::processEvents();
    auto* message = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    auto* key = form.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    auto* result = form.findChild<QLineEdit*>(QStringLiteral("Edit3"));
    auto* encrypt = form.findChild<QPushButton*>(QStringLiteral("Button1"));
    message->setText(TypedText(state.range(0), 0));
    key->setText(TypedText(state.range(0), 11));

    const auto windowStart = std::chrono::steady_clock::now();
    for ([[maybe_unused]] auto _ : state) {
        result->clear();
        encrypt->click();
        result->repaint();
    }
    const std::chrono::duration<double> window = std::chrono::steady_clock::now() - windowStart;

    // The core alone on what the handler hands it, for as many rounds, outside the timing.
    const std::string coreMessage = CoreText(message->text());
    const std::string coreKey = CoreText(key->text());
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
        benchmark::DoNotOptimize(drenvik::EncryptText(coreMessage, coreKey));
    }
    const std::chrono::duration<double> core = std::chrono::steady_clock::now() - start;
    state.counters["core_share"] = core.count() / window.count();
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EncryptInWindow)
    ->Arg(10 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

void EncryptCoreAlone(benchmark::State& state) {
    const std::string message = CoreText(TypedText(state.range(0), 0));
    const std::string key = CoreText(TypedText(state.range(0), 11));
    for ([[maybe_unused]] auto _ : state) {
        benchmark::DoNotOptimize(drenvik::EncryptText(message, key));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EncryptCoreAlone)
    ->Arg(10 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

void CreateWindows(benchmark::State& state) {
    for ([[maybe_unused]] auto _ : state) {
        drenvik::TForm1 form1;
        drenvik::TForm2 form2(&form1);
        form1.SetAboutWindow(form2);
        form1.show();
        QApplication::processEvents();
    }
}
BENCHMARK(CreateWindows)->Unit(benchmark::kMillisecond);

void CreateBareWindow(benchmark::State& state) {
    for ([[maybe_unused]] auto _ : state) {
        QWidget window;
        window.resize(276, 231);
        window.show();
        QApplication::processEvents();
    }
}
BENCHMARK(CreateBareWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
