#include "data/datasets/nDMSQLDataSet_U.h"

#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

TARNEX_IMPLEMENT_CLASS(TnDMSQLDataSet) {}

TnDMSQLDataSet::TnDMSQLDataSet(TComponent* AOwner) : TnDM(AOwner) {
    SetName(QStringLiteral("nDMSQLDataSet"));
    nSQLDataSet = new TnSQLDataSet(this);
    nSQLDataSet->SetName(QStringLiteral("nSQLDataSet"));
    nSQLDataSet->ParamCheck = false;
    if (nDMConexao_U::nDMConexao != nullptr) {
        nSQLDataSet->SetSQLConnection(nDMConexao_U::nDMConexao->nSQLConnection);
    }
}

TnDMSQLDataSet::~TnDMSQLDataSet() {
    if (nDMSQLDataSet_U::nDMSQLDataSet == this) {
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
    }
}

namespace {

TnSQLConnection* ConexaoDoModulo(TnSQLDataSet* DataSet, const char* Rotina) {
    TnSQLConnection* Conexao = DataSet->SQLConnection();
    if (Conexao == nullptr && nDMConexao_U::nDMConexao != nullptr) {
        Conexao = nDMConexao_U::nDMConexao->nSQLConnection;
        DataSet->SetSQLConnection(Conexao);
    }
    if (Conexao == nullptr) {
        throw Exception(QStringLiteral("TnDMSQLDataSet.") + QLatin1String(Rotina) +
                        QStringLiteral(": nenhuma conexão disponível."));
    }
    return Conexao;
}

}  // namespace

QVariant TnDMSQLDataSet::PegarValorCampo(const QString& ATabela, const QString& ACampo, const QString& AFiltro) {
    TnSQLConnection* Conexao = ConexaoDoModulo(nSQLDataSet, "PegarValorCampo");
    QString SQL = QStringLiteral("select ") + ACampo;
    if (ATabela.trimmed() == QStringLiteral("~")) {
        switch (Conexao->TipoCon()) {
            case TTipoCon::FireBird:
                SQL += QStringLiteral(" from RDB$DATABASE");
                break;
            case TTipoCon::Oracle:
                SQL += QStringLiteral(" from DUAL");
                break;
            case TTipoCon::MSSQL:
            case TTipoCon::PostgreSQL:
            case TTipoCon::OpenOdbc:
                break;
        }
    } else {
        SQL += QStringLiteral(" from ") + ATabela;
    }
    if (!AFiltro.trimmed().isEmpty()) {
        SQL += QStringLiteral(" where ") + AFiltro;
    }
    nSQLDataSet->Close();
    nSQLDataSet->SetCommandText(SQL);
    nSQLDataSet->Open();
    QVariant Resultado;
    try {
        if (!nSQLDataSet->IsEmpty()) {
            TFields* Campos = nSQLDataSet->Fields();
            if (Campos->Count() == 1) {
                Resultado = Campos->Fields(0)->Value();
            } else {
                QVariantList Valores;
                for (Integer I = 0; I < Campos->Count(); ++I) {
                    Valores << Campos->Fields(I)->Value();
                }
                Resultado = Valores;
            }
        }
    } catch (...) {
        nSQLDataSet->Close();
        throw;
    }
    nSQLDataSet->Close();
    return Resultado;
}

Int64 TnDMSQLDataSet::PegarProximoCodigoSomente(const QString& ATabela, const QString& ACampo, const QString& AFiltro) {
    const QVariant Maximo = PegarValorCampo(ATabela, QStringLiteral("MAX(") + ACampo + u')', AFiltro);
    return rtl::VarIsNull(Maximo) || rtl::VarIsEmpty(Maximo) ? 1 : Maximo.toLongLong() + 1;
}

Int64 TnDMSQLDataSet::PegarProximoCodigo(const QString& ATabela, const QString& ACampo, const QString& AFiltro,
                                         Int64 AMaximo, Int64 AMinimo) {
    const Int64 Proximo = PegarProximoCodigoSomente(ATabela, ACampo, AFiltro);
    if (AMaximo <= 1 || (Proximo <= AMaximo && Proximo >= AMinimo)) {
        return Proximo;
    }
    ConexaoDoModulo(nSQLDataSet, "PegarProximoCodigo");
    // The codes in use within the range, in order: the first gap is the answer.
    QString SQL = QStringLiteral("select ") + ACampo + QStringLiteral(" from ") + ATabela + QStringLiteral(" where ") +
                  ACampo + QStringLiteral(" between ") + QString::number(AMinimo) + QStringLiteral(" and ") +
                  QString::number(AMaximo);
    if (!AFiltro.trimmed().isEmpty()) {
        SQL += QStringLiteral(" and (") + AFiltro + u')';
    }
    SQL += QStringLiteral(" order by 1");
    nSQLDataSet->Close();
    nSQLDataSet->SetCommandText(SQL);
    nSQLDataSet->Open();
    Int64 Livre = AMinimo;
    try {
        for (; !nSQLDataSet->Eof() && Livre <= AMaximo; nSQLDataSet->Next()) {
            const Int64 Usado = nSQLDataSet->Fields()->Fields(0)->AsLargeInt();
            if (Usado > Livre) {
                break;
            }
            if (Usado == Livre) {
                ++Livre;
            }
        }
    } catch (...) {
        nSQLDataSet->Close();
        throw;
    }
    nSQLDataSet->Close();
    if (Livre > AMaximo) {
        throw Exception(QStringLiteral("Não existem mais valores disponíveis no intervalo ") + QString::number(AMinimo) +
                        QStringLiteral("..") + QString::number(AMaximo));
    }
    return Livre;
}

bool TnDMSQLDataSet::PegarRegistroSQL(const QString& ASQL, TnClientDataSet*& ACDS) {
    ConexaoDoModulo(nSQLDataSet, "PegarRegistroSQL");
    const bool Criado = ACDS == nullptr;
    bool Achou = false;
    try {
        nSQLDataSet->Close();
        nSQLDataSet->SetCommandText(ASQL);
        nSQLDataSet->Open();
        if (Criado) {
            ACDS = new TnClientDataSet;
            ACDS->FieldDefs()->Assign(nSQLDataSet->FieldDefs());
            ACDS->CreateDataSet();
        }
        TFields* Campos = nSQLDataSet->Fields();
        for (; !nSQLDataSet->Eof(); nSQLDataSet->Next()) {
            QVariantList Valores;
            for (Integer I = 0; I < Campos->Count(); ++I) {
                Valores << Campos->Fields(I)->Value();
            }
            ACDS->AppendRecord(Valores);
            Achou = true;
        }
        nSQLDataSet->Close();
    } catch (const Exception& E) {
        nSQLDataSet->Close();
        if (Criado) {
            delete ACDS;
            ACDS = nullptr;
        }
        throw Exception(QStringLiteral("Problema com o SQL: ") + E.Message());
    }
    return Achou;
}
