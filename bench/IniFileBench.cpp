// Loading and saving large ini files with TMemIniFile; throughput in bytes per second.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

#include "platform/classes/IniFile.h"

namespace {
// Writes generated content to a temporary file and times TMemIniFile on it. Loading constructs the
// object and reads one key in each iteration, and is tried on two shapes of about 10 MB: many
// short keys and one very long value. Saving loads the many-key file once, then sets a key and
// writes the file back in each iteration.
constexpr qsizetype TenMegabytes = qsizetype(10) << 20;

// About 10 MB of sections of 50 keys, with comments, blanks and 8-bit text.
QByteArray ManyKeys() {
    QByteArray text;
    // Sections are added whole, so the text can pass the limit; one takes roughly 2.4 KB, which
    // fits in the 4096 spare bytes without another allocation.
    text.reserve(TenMegabytes + 4096);
    int section = 0;
    while (text.size() < TenMegabytes) {
        text += "; se\xE7\xE3o de teste\r\n[Se\xE7\xE3o" + QByteArray::number(section++) + "]\r\n";
        for (int key = 0; key < 50; ++key) {
            text += "Chave" + QByteArray::number(key) + " = valor de configura\xE7\xE3o n\xFAmero " +
                    QByteArray::number(key * 7919) + "\r\n";
        }
        text += "\r\n";
    }
    return text;
}

QByteArray OneLongLine() {
    return "[Longa]\r\nValor=" + QByteArray(TenMegabytes, 'x') + "\r\n";
}

class TFixtureFile {
public:
    explicit TFixtureFile(const QByteArray& Content) : FPath(FDir.filePath("bench.ini")) {
        QFile file(FPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(Content) != Content.size()) {
            throw std::runtime_error("cannot write the benchmark file");
        }
        FSize = Content.size();
    }
    const QString& Path() const { return FPath; }
    qint64 Size() const { return FSize; }

private:
    // Must stay declared before FPath: members are initialised in declaration order and the path
    // is taken from this directory, which is removed with its content on destruction.
    QTemporaryDir FDir;
    QString FPath;
    qint64 FSize = 0;
};

void LoadFile(benchmark::State& State, const QByteArray& Content, const char* Section, const char* Key) {
    const TFixtureFile file(Content);
    for (auto _ : State) {
        const TMemIniFile ini(file.Path());
        benchmark::DoNotOptimize(ini.ReadString(Section, Key, QString()));
    }
    State.SetBytesProcessed(State.iterations() * file.Size());
}

void BM_MemIniFileLoadManyKeys(benchmark::State& State) {
    // These are the UTF-8 bytes of a section name that ManyKeys writes in Latin-1; Chave49 is the
    // last key of its section.
    LoadFile(State, ManyKeys(), "Se\xC3\xA7\xC3\xA3o100", "Chave49");
}
BENCHMARK(BM_MemIniFileLoadManyKeys)->Unit(benchmark::kMillisecond);

void BM_MemIniFileLoadOneLongLine(benchmark::State& State) {
    LoadFile(State, OneLongLine(), "Longa", "Valor");
}
BENCHMARK(BM_MemIniFileLoadOneLongLine)->Unit(benchmark::kMillisecond);

void BM_MemIniFileSaveManyKeys(benchmark::State& State) {
    const TFixtureFile file(ManyKeys());
    TMemIniFile ini(file.Path());
    for (auto _ : State) {
        ini.WriteString("Se\xC3\xA7\xC3\xA3o0", "Chave0", QString::number(State.iterations()));
        ini.UpdateFile();
    }
    State.SetBytesProcessed(State.iterations() * file.Size());
}
BENCHMARK(BM_MemIniFileSaveManyKeys)->Unit(benchmark::kMillisecond);
}  // namespace
