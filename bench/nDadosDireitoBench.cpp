// The rights stream of a group of 20,000 rights (plain rights, keys of distinct routine names):
// written, read back into value objects, and the stored column (the stream zipped under the
// archive password) read for 5 groups, as a user's login loads them before merging.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <vector>

#include "users/nDadosDireito_U.h"

namespace {

constexpr int Direitos = 20000;

// The seed changes the values but not the keys, so groups made with different seeds hold the same
// 20,000 keys, as overlapping groups of one user would.
TnListaDadosDireito Grupo(int Semente) {
    TnListaDadosDireito L;
    L.reserve(Direitos);
    for (int I = 0; I < Direitos; ++I) {
        auto D = nDadosDireito_U::GetDireitoUsuarioFraClass(0)->Criar();
        D->Tipo = 0;
        D->KeyHash = nDadosDireito_U::GerarHash(QStringLiteral("actRotina%1").arg(I));
        // Values run from 0 to 56, and since 7 and 57 share no factor, each one occurs. I = 10
        // with seed 2 gives 72 % 57 = 15.
        D->SetAsInteger((I * 7 + Semente) % 57);
        // The list takes ownership of the raw pointer. The reserve above already made the room, so
        // no reallocation can fail between creating the object and handing it over.
        L.emplace_back(D);
    }
    return L;
}

// Must run before Grupo, which looks up the class registered for type 0. The static makes repeated
// calls harmless, as the library may enter a benchmark function several times while calibrating.
void Preparar() {
    static const bool Feito = [] {
        qputenv("TARNEX_SENHA_ZIP", "k9");
        nDadosDireito_U::RegistrarTiposDireito();
        return true;
    }();
    (void)Feito;
}

void BM_EscreverStream20000(benchmark::State& State) {
    Preparar();
    const TnListaDadosDireito L = Grupo(0);
    for (auto _ : State) {
        benchmark::DoNotOptimize(nDadosDireito_U::StreamDireitos(L));
    }
    State.SetItemsProcessed(State.iterations() * Direitos);
}
BENCHMARK(BM_EscreverStream20000)->Unit(benchmark::kMillisecond);

void BM_LerStream20000(benchmark::State& State) {
    Preparar();
    const QByteArray Stream = nDadosDireito_U::StreamDireitos(Grupo(0));
    for (auto _ : State) {
        // The list dies at the end of each pass, so freeing its 20,000 objects is part of the
        // measured time.
        const TnListaDadosDireito L = nDadosDireito_U::LerStreamDireitos(Stream);
        if (static_cast<int>(L.size()) != Direitos) {
            State.SkipWithError("the stream did not read back whole");
            break;
        }
    }
    State.SetItemsProcessed(State.iterations() * Direitos);
}
BENCHMARK(BM_LerStream20000)->Unit(benchmark::kMillisecond);

void BM_LerColunas5Grupos(benchmark::State& State) {
    Preparar();
    std::vector<QByteArray> Blobs;
    for (int G = 0; G < 5; ++G) {
        // Writing and zipping happen here, before timing starts; the loop measures reading alone.
        Blobs.push_back(nDadosDireito_U::GravarBlobDireitos(Grupo(G)));
    }
    for (auto _ : State) {
        std::size_t Lidos = 0;
        for (const QByteArray& B : Blobs) {
            Lidos += nDadosDireito_U::LerBlobDireitos(B).size();
        }
        // The groups are read separately and not merged, so equal keys count once per group: 5 *
        // 20,000 = 100,000.
        if (Lidos != 5u * Direitos) {
            State.SkipWithError("a column did not read back whole");
            break;
        }
    }
    State.SetItemsProcessed(State.iterations() * 5 * Direitos);
}
BENCHMARK(BM_LerColunas5Grupos)->Unit(benchmark::kMillisecond);

}  // namespace
