#pragma once
// The report data model of the runners' report tests, as a program has it: the product
// "ProdutoRel" with its model file "DataModelProdutoRel.ndm" in the program folder holding the
// VENDAS table of the report fixtures (ID, CLIENTE, VALOR), and the global data-model module,
// whose CheckModel the report routine calls. Everything goes back at the end of scope.
#include <QFile>
#include <QString>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Produto.h"
#include "data/nDataInicializacao.h"
#include "platform/db/DB.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqTables.h"
#include "queryeditor/npq_DBX.h"
#include "runners/nDMDBXDataModel_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/support/TestUtil.h"

namespace runnerstest {

// The start-ups a module's report form needs, on Firebird, and the report model's program
// serving a module (the form asks which one).
inline void IniciarRelatoriosDeModulo() {
    nRunners::Inicializar();
    nData::Inicializar();
    TnpqPowerQuery::InstallSelectBuilder();
    nTipos::SetTipoConAtual(TTipoCon::FireBird);
    testutil::WriteAll(testutil::TempPath(QStringLiteral("prog_relatorio.versioninfo")),
                       QByteArrayLiteral("[041604E4]\r\nProductName=ProdutoRel\r\nModulo=Modulo002\r\n"));
}

class TModeloRelatorio {
public:
    TModeloRelatorio() {
        const QString Programa = testutil::TempPath(QStringLiteral("prog_relatorio"));
        testutil::WriteAll(Programa + QStringLiteral(".versioninfo"),
                           QByteArrayLiteral("[041604E4]\r\nProductName=ProdutoRel\r\n"));
        nUtil::ReiniciarProduto();
        nUtil::DefinirArquivoPrograma(Programa);
        {
            TnpqDBXDataModel Modelo;
            TnpqTable* T = Modelo.Tables(Modelo.CreateTable(QStringLiteral("nSQLConnection"),
                                                            QStringLiteral("VENDAS"), QStringLiteral("VENDAS")));
            T->CreateField(QStringLiteral("ID"), QStringLiteral("ID"), ftInteger, 0);
            T->CreateField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), ftString, 40);
            T->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 0);
            Modelo.SaveToFile(nDMDBXDataModel_U::ArquivoModelo());
        }
        nDMDBXDataModel_U::ReiniciarCarregado();
        nDMDBXDataModel_U::nDMDBXDataModel = Modulo.get();
    }
    ~TModeloRelatorio() {
        nDMDBXDataModel_U::nDMDBXDataModel = nullptr;
        Modulo.reset();
        QFile::remove(nDMDBXDataModel_U::ArquivoModelo());
        nDMDBXDataModel_U::ReiniciarCarregado();
        nUtil::DefinirArquivoPrograma(FAnterior);
        nUtil::ReiniciarProduto();
    }
    TModeloRelatorio(const TModeloRelatorio&) = delete;
    TModeloRelatorio& operator=(const TModeloRelatorio&) = delete;

    TnpqDBXDataModel* Modelo() const { return Modulo->npqDBXDataModel(); }

private:
    QString FAnterior = nUtil::ArquivoPrograma();
    std::unique_ptr<TnDMDBXDataModel> Modulo = std::make_unique<TnDMDBXDataModel>();
};

}  // namespace runnerstest
