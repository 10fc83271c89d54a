// Term translation of report texts: lines of about 100 characters through a language of 5,000
// terms of one to three words (the aim is at least 200,000 lines a second on one core). The terms
// are read once from an SQLite file through the connection module.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <memory>

#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "query/nUtilIdiomaOrtografia_U.h"

namespace {

// Times TentarTraduzirTexto over 1,000 prepared lines, taken in turn. The first call of Cenario
// makes a random vocabulary, writes 5,000 distinct terms built from it to an SQLite file, points
// the connection module at that file and selects language 1. Later calls return the same scenario,
// so the preparation stays outside the timed loop.
struct TCenario {
    std::unique_ptr<TnDMConexao> DM;
    TnUtilIdiomaOrtografia Idioma;
    QStringList Linhas;
};

TCenario& Cenario() {
    static TCenario* C = [] {
        auto* R = new TCenario;
        // The fixed seed gives the same vocabulary, terms and lines in every run, which keeps
        // timings comparable; adding or moving a draw changes everything drawn after it.
        QRandomGenerator G(77);
        QStringList Vocabulario;
        for (int I = 0; I < 2000; ++I) {
            QString P;
            // Words have 3 to 9 letters; the length is drawn once, in the loop's initialiser, not
            // at each test.
            for (int J = 0, Tamanho = 3 + G.bounded(7); J < Tamanho; ++J) {
                P += QChar(u'a' + G.bounded(26));
            }
            Vocabulario << P;
        }
        const QString Arquivo = QDir(qEnvironmentVariable("TMPDIR", QDir::tempPath())).filePath(QStringLiteral("idioma.db"));
        // A file left by an earlier run would make the create table fail.
        QFile::remove(Arquivo);
        const QString Parametros = QStringLiteral("DriverID=SQLite\nDatabase=") + Arquivo;
        {
            TFDConnection Con;
            Con.Params()->SetText(Parametros);
            Con.ExecSQL(QStringLiteral(
                "create table IDIOMAORTOGRAFIA (CODIGOIDIOMA integer, TERMOORIGINAL varchar(80), TERMOTRADUZIDO varchar(80))"));
            // One transaction holds all the inserts; without it SQLite would commit after each of
            // the 5,000.
            Con.StartTransaction();
            QSet<QString> Vistos;
            // Counts distinct terms, not draws: a combination already seen is skipped and another
            // is drawn.
            while (Vistos.size() < 5000) {
                QStringList Palavras;
                for (int J = 0, Quantas = 1 + G.bounded(3); J < Quantas; ++J) {
                    Palavras << Vocabulario.at(G.bounded(Vocabulario.size()));
                }
                const QString Termo = Palavras.join(u' ').toUpper();
                if (!Vistos.contains(Termo)) {
                    Vistos.insert(Termo);
                    Con.ExecSQL(QStringLiteral("insert into IDIOMAORTOGRAFIA values (1, :O, :T)"),
                                {Termo, QStringLiteral("tr_") + Termo.toLower()});
                }
            }
            Con.Commit();
        }
        R->DM = std::make_unique<TnDMConexao>();
        R->DM->ModoTeste = true;
        R->DM->nSQLConnection->AfterConnect = {};
        R->DM->nSQLConnection->Params()->SetText(Parametros);
        nDMConexao_U::nDMConexao = R->DM.get();
        R->Idioma.SetCodigoIdioma(1);
        // Lines of words of the vocabulary (so that many groups are terms), some capitalised, some
        // with punctuation around them.
        static const QString Pontos[] = {QString(), QStringLiteral(":"), QStringLiteral("."), QStringLiteral("(")};
        for (int I = 0; I < 1000; ++I) {
            QString L;
            // The word that reaches 100 characters ends the line, so lengths run from 100 to 110:
            // at most 99 before it, then a space, nine letters and one mark.
            while (L.size() < 100) {
                QString P = Vocabulario.at(G.bounded(Vocabulario.size()));
                if (G.bounded(4) == 0) {
                    P[0] = P[0].toUpper();
                }
                L += (L.isEmpty() ? QString() : QStringLiteral(" ")) + P + Pontos[G.bounded(4)];
            }
            R->Linhas << L;
        }
        return R;
    }();
    return *C;
}

void BM_TentarTraduzirTexto(benchmark::State& State) {
    TCenario& C = Cenario();
    qsizetype I = 0;
    for (auto _ : State) {
        const QString R = C.Idioma.TentarTraduzirTexto(C.Linhas.at(I));
        benchmark::DoNotOptimize(R.constData());
        I = (I + 1) % C.Linhas.size();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TentarTraduzirTexto);

}  // namespace
