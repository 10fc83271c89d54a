#include "data/datasets/nDMClientDataSet_U.h"

#include "data/util/nUtilDB/Codigos.h"

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "data/datasets/nDefAdic_U.h"
#include "data/util/nUtilDB_Fields.h"
#include "data/util/nUtilDicionario.h"

#include <QRegularExpression>

#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLDataSet_U.h"

TARNEX_IMPLEMENT_CLASS(TnDMClientDataSet) {
    P.Object("DefAdic", &TnDMClientDataSet::DefAdic);
}

TnDMClientDataSet::TnDMClientDataSet(TComponent* AOwner) : TnDMDataSet(AOwner) {
    nClientDataSet = new TnClientDataSet(this);
    nClientDataSet->SetName(QStringLiteral("nClientDataSet"));
    nClientDataSet->SetProvider(nDataSetProvider);
    FDefAdic = new TnDefAdic(this);
    FDefAdic->SetSubComponent(true);
}

void TnDMClientDataSet::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TnDMDataSet::GetChildren(
        [&](TComponent* Child) {
            if (Child != FDefAdic) {
                Proc(Child);
            }
        },
        Root);
}

Int64 TnDMClientDataSet::PegarAutoIncMaximo(TField* Campo) const {
    return nUtilDB::PegarValorMaximoCampo(Campo);
}

QString TnDMClientDataSet::ChavePrimaria() const {
    return QString();
}

void TnDMClientDataSet::nClientDataSetOpen() {
    TnDMDataSet::nClientDataSetOpen();
    if (!nClientDataSet->Active()) {
        nClientDataSet->Open();
        nUtilDicionario::FieldsClassInfo()->Configurar(nClientDataSet);
        nUtilDB::ConfigurarFields(nClientDataSet);
    }
}

void TnDMClientDataSet::FetchRegistros(const QString& AFiltro, const QString& AOrderBy, Integer AFirst,
                                       Integer ASkip) {
    if (FSQLFetch.isEmpty() || nSQLDataSet->CommandText() != FSQLFetch) {
        FSQLModulo = nSQLDataSet->CommandText();
    }
    QString SQL = FSQLModulo;
    const QString& NaoTrazNada = nSQLDataSet->WhereNaoTrazNada;
    if (!AFiltro.trimmed().isEmpty()) {
        if (!NaoTrazNada.isEmpty() && SQL.contains(NaoTrazNada)) {
            SQL.replace(NaoTrazNada, u'(' + AFiltro + u')');
        } else {
            SQL = nUtil::AdicionarFiltroSQL(AFiltro, SQL);
        }
    }
    if (!AOrderBy.trimmed().isEmpty()) {
        SQL = nUtil::TrocarOrderBy(AOrderBy, SQL);
    }
    static const QRegularExpression Select(QStringLiteral("\\bselect\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto M = Select.match(SQL);
    if (M.hasMatch()) {
        SQL.insert(M.capturedEnd(), QStringLiteral("{LIMIT(%1,%2)}").arg(ASkip < 1 ? 0 : ASkip).arg(AFirst));
    }
    nUtil::Logar(this, QStringLiteral("FetchRegistros: ") + QLatin1String(ClassName()) + QStringLiteral(", ") +
                           Name() + QStringLiteral(", ") + nClientDataSet->Name() + QStringLiteral(" SQL: ") + SQL);
    FSQLFetch = SQL;
    nClientDataSet->Close();
    nClientDataSet->SetCommandText(SQL);
    nClientDataSet->Open();
}
