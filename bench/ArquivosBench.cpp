// MD5Arquivo over a 1 GB file; throughput in bytes per second (target: 400 MB/s or more).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <stdexcept>

#include "core/nUtilArquivo/Arquivos.h"

namespace {
constexpr qint64 OneGigabyte = qint64(1) << 30;

// A 1 GB file of varied bytes in the temporary folder (TMPDIR), removed with the object.
class TBigFile {
public:
    TBigFile() : FPath(FDir.filePath("md5.bin")) {
        QFile file(FPath);
        if (!FDir.isValid() || !file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot create the file");
        QByteArray chunk(8 << 20, '\0');
        quint32 x = 2463534242u;
        for (qint64 written = 0; written < OneGigabyte; written += chunk.size()) {
            for (qsizetype i = 0; i < chunk.size(); i += 4) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                std::memcpy(chunk.data() + i, &x, 4);
            }
            if (file.write(chunk) != chunk.size())
                throw std::runtime_error("cannot write the file");
        }
    }
    const QString& Path() const { return FPath; }

private:
    QTemporaryDir FDir;
    QString FPath;
};

void BM_MD5Arquivo1GB(benchmark::State& State) {
    const TBigFile file;
    for (auto _ : State)
        benchmark::DoNotOptimize(nUtilArquivo::MD5Arquivo(file.Path()));
    State.SetBytesProcessed(State.iterations() * OneGigabyte);
}
BENCHMARK(BM_MD5Arquivo1GB)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}  // namespace
