#pragma once
// The fixture schemas of tests/fixtures/estrutura in a database of their own (embedded Firebird
// or a PostgreSQL database made per use), with the connection module and the program's SQL
// module on it; structure datasets built by hand and shown as text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <memory>

#include "TarnexPaths.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/db/Fields.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "tests/data/BancosTeste.h"
#include "tests/support/TestUtil.h"

namespace estruturateste {

// The statements of a fixture file, separated by lines holding only "^".
inline QStringList Comandos(const QString& Arquivo) {
    QFile F(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/estrutura/") + Arquivo);
    if (!F.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << Arquivo.toStdString();
        return {};
    }
    QStringList R;
    for (const QString& Bloco : QString::fromUtf8(F.readAll()).split(QStringLiteral("\n^\n"))) {
        QStringList Linhas;
        for (const QString& L : Bloco.split(u'\n')) {
            if (!L.startsWith(QStringLiteral("--"))) {
                Linhas << L;
            }
        }
        if (!Linhas.join(QString()).trimmed().isEmpty()) {
            R << Linhas.join(u'\n').trimmed();
        }
    }
    return R;
}

// The fixture schema in a database of its own, the connection module on it, and the program's
// SQL module.
class TBancoEstrutura : public bancoteste::TBancoCatalogo {
public:
    // Without Fixture only the Extras run, in an empty database.
    explicit TBancoEstrutura(bool PostgreSQL, const QStringList& Extras = {}, bool Fixture = true)
        : TBancoCatalogo(PostgreSQL,
                         (Fixture ? Comandos(PostgreSQL ? QStringLiteral("postgresql.sql") : QStringLiteral("firebird.sql"))
                                  : QStringList()) +
                             Extras) {}
};

// A dataset as its column names and its rows in dataset order, values trimmed, null as "~".
inline QStringList Tabela(TnClientDataSet* D) {
    if (D == nullptr) {
        return {QStringLiteral("nil")};
    }
    QStringList Nomes;
    for (TField* F : *D->Fields()) {
        Nomes << F->FieldName();
    }
    QStringList R{Nomes.join(u'|')};
    for (D->First(); !D->Eof(); D->Next()) {
        QStringList Valores;
        for (TField* F : *D->Fields()) {
            Valores << (F->IsNull() ? QStringLiteral("~") : F->AsString().trimmed());
        }
        R << Valores.join(u'|');
    }
    return R;
}

// A structure dataset: columns by name ("#" after a name makes it an integer column), rows as
// "|"-separated values ("~" null), indexed on its first K columns, or not indexed with K 0. Rows are
// appended in the order given.
inline TnClientDataSet* Conjunto(const QStringList& Colunas, int K, const QStringList& Linhas) {
    auto* D = new TnClientDataSet;
    QStringList Chave;
    for (QString C : Colunas) {
        const bool Inteiro = C.endsWith(u'#');
        if (Inteiro) {
            C.chop(1);
        }
        D->FieldDefs()->Add(C, Inteiro ? ftInteger : ftString, Inteiro ? 0 : 400);
        if (Chave.size() < K) {
            Chave << C;
        }
    }
    D->CreateDataSet();
    for (const QString& L : Linhas) {
        const QStringList V = L.split(u'|');
        D->Append();
        for (int I = 0; I < V.size(); ++I) {
            if (V[I] != u"~") {
                D->Fields()->Fields(I)->SetAsString(V[I]);
            }
        }
        D->Post();
    }
    if (K > 0) {
        D->SetIndexFieldNames(Chave.join(u';'));
    }
    D->First();
    return D;
}

}  // namespace estruturateste
