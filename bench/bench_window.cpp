// The Encrypt button end to end in a shown window (offscreen): reading both fields, the
// conversion to the core's text, the core, and Qt laying out and painting the result. The
// core_share counter is the part of that the core takes on the same converted inputs.
// CreateWindows against CreateBareWindow shows what start-up costs beyond a bare Qt window.
#include "aboutf.h"
#include "main.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <drenvik/cipher.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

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

// A keystream as one is made for use: letters drawn at random (from a fixed seed), so the
// result repeats no pattern either. Typed text as key would repeat it every 26 letters, which
// flatters the shaper as no real result does.
QString RandomLetters(qsizetype bytes) {
    std::minstd_rand draw(11);
    std::uniform_int_distribution<int> letter(0, 25);
    QString text;
    text.reserve(bytes);
    for (qsizetype i = 0; i < bytes; ++i) {
        text += QLatin1Char(static_cast<char>('a' + letter(draw)));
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

// Encrypt as the window does it against the same work shown the way it was before, in a field
// that shapes its text whatever its length: the click until Result is painted, and a repaint of
// the shown result, in the same run and taking turns. main prints the ratios of the medians.
struct LongResultFigures {
    double click = 0;
    double repaint = 0;
};
std::optional<LongResultFigures> longResult;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One window of the comparison, with its timings.
struct LongResultWindow {
    drenvik::TForm1 form;
    QLineEdit* message = form.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    QLineEdit* key = form.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    QLineEdit* result = form.findChild<QLineEdit*>(QStringLiteral("Edit3"));
    std::vector<double> clicks;
    std::vector<double> repaints;

    explicit LongResultWindow(qsizetype bytes) {
        message->setText(TypedText(bytes, 0));
        key->setText(RandomLetters(bytes));
        // As a mouse click leaves it: a blinking cursor in Message would have its line drawn
        // again inside the timings.
        form.findChild<QPushButton*>(QStringLiteral("Button1"))->setFocus();
        form.show();
        QApplication::processEvents();
    }
    template <class Click>
    void Round(Click click) {
        // As Clear all does it: clear() would leave an undo step for every letter to be freed
        // by the next setText, inside the timing.
        result->setText(QString());
        result->repaint();
        const auto start = std::chrono::steady_clock::now();
        click();
        result->repaint();
        const auto clicked = std::chrono::steady_clock::now();
        result->repaint();
        const auto repainted = std::chrono::steady_clock::now();
        clicks.push_back(std::chrono::duration<double>(clicked - start).count());
        repaints.push_back(std::chrono::duration<double>(repainted - clicked).count());
    }
};

void LongResultAgainstShaped(benchmark::State& state) {
    LongResultWindow built(state.range(0));
    LongResultWindow shaped(state.range(0));
    auto* encrypt = built.form.findChild<QPushButton*>(QStringLiteral("Button1"));
    const auto clickBuilt = [encrypt] { encrypt->click(); };
    // The handler's steps, with the text set straight into the field as the form creates it.
    const auto clickShaped = [&shaped] {
        const std::string text =
            drenvik::EncryptText(CoreText(shaped.message->text()), CoreText(shaped.key->text()));
        shaped.result->setText(
            QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        shaped.result->setCursorPosition(0);
    };

    bool builtFirst = true;
    for ([[maybe_unused]] auto _ : state) {
        if (builtFirst) {
            built.Round(clickBuilt);
            shaped.Round(clickShaped);
        } else {
            shaped.Round(clickShaped);
            built.Round(clickBuilt);
        }
        builtFirst = !builtFirst;
    }
    state.counters["click_ms"] = Median(built.clicks) * 1e3;
    state.counters["shaped_click_ms"] = Median(shaped.clicks) * 1e3;
    state.counters["repaint_ms"] = Median(built.repaints) * 1e3;
    state.counters["shaped_repaint_ms"] = Median(shaped.repaints) * 1e3;
    longResult = LongResultFigures{Median(built.clicks) / Median(shaped.clicks),
                                   Median(built.repaints) / Median(shaped.repaints)};
}
BENCHMARK(LongResultAgainstShaped)->Arg(1 << 20)->Iterations(11)->Unit(benchmark::kMillisecond);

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
    if (longResult) {
        std::printf("Result at 1 MB against full shaping, medians of rounds taking turns:\n"
                    "  click until painted %.3f times (target at most 0.40) %s\n"
                    "  repaint             %.3f times (target at most 0.40) %s\n",
                    longResult->click, longResult->click <= 0.4 ? "met" : "MISSED",
                    longResult->repaint, longResult->repaint <= 0.4 ? "met" : "MISSED");
    }
    return 0;
}
