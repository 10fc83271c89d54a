/*
 * Feeds packets to a client dataset through the platform's provider, adding log lines around each
 * fetch, and creates the resolver that applies changes. RefreshChangedRecord first lets the
 * platform re-read a changed row. If that raises an exception on a unidirectional source,
 * CondicaoChave turns the delta's key values into a condition, which goes into the source's own
 * statement, and the row read is handed back through Change.Propagated.
 */
#include "data/datasets/nDataSetProvider_U.h"

#include <QStringList>

#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/db/ProviderSupport.h"

TARNEX_IMPLEMENT_CLASS(TnDataSetProvider) {}

TnDataSetProvider::TnDataSetProvider(TComponent* AOwner) : TDataSetProvider(AOwner) {}

std::unique_ptr<TCustomResolver> TnDataSetProvider::CreateResolver() {
    if (ResolveToDataSet())
        return std::make_unique<TnDataSetResolver>(*this);
    return std::make_unique<TnSQLResolver>(*this);
}

TProviderPacket TnDataSetProvider::GetRecords(Integer Count, Integer& RecsOut, TGetRecordOptions Options,
                                              const QString& CommandText, TParams* Params,
                                              QVariant& OwnerData) {
    QString Descricao;
    TnTempo Tempo;
    // Hashing and formatting the statement is work done just for the log. The hash is zero-padded
    // to ten digits, so 1234 is written as 0000001234, and the lines before and after the fetch
    // share this description.
    if (nUtil::EhLogar()) {
        const QString Texto = Support().PSGetCommandText();
        const QString Chave = QStringLiteral("%1").arg(nUtil::HashTexto(Texto), 10, 10, QChar(u'0'));
        Descricao = Chave + u' ' + nUtil::FormatarSQLParaLog(Texto, nUtil::ParametrosParaTexto(Params));
        nUtil::IniciarTempo(Tempo);
    }
    if (nUtil::EhLogar())
        nUtil::Logar(DataSet(), QStringLiteral("GR: ") + Descricao);
    TProviderPacket Pacote = TDataSetProvider::GetRecords(Count, RecsOut, Options, CommandText, Params, OwnerData);
    if (nUtil::EhLogar())
        nUtil::Logar(DataSet(), QStringLiteral("GR. %1 %2 %3").arg(RecsOut).arg(nUtil::TempoDecorrido(Tempo), Descricao));
    return Pacote;
}

// With key fields CODIGO and FILIAL holding 5 and 2, the result has the form CODIGO = 5 and FILIAL
// = 2.
QString TnDataSetProvider::CondicaoChave(TClientDataSet& Delta) {
    const QString Texto = Support().PSGetCommandText();
    QStringList Termos;
    for (const TSourceField& Campo : SourceFields()) {
        if (!Campo.Flags.Contains(pfInKey))
            continue;
        TField* Valor = Delta.FindField(Campo.Name);
        if (Valor == nullptr)
            continue;
        Termos << nUtil::PegarCampoComAlias(Campo.Name, Texto) + QStringLiteral(" = ") +
                      nUtil::ValorParaSQL(Valor->Value());
    }
    return Termos.join(QStringLiteral(" and "));
}

void TnDataSetProvider::RefreshChangedRecord(TClientDataSet& Delta, TResolvedChange& Change) {
    try {
        TDataSetProvider::RefreshChangedRecord(Delta, Change);
        return;
    } catch (const std::exception&) {
        TDataSet* Origem = DataSet();
        if (Origem == nullptr || !Origem->IsUniDirectional())
            throw;
        Resolver();
        const QString Condicao = CondicaoChave(Delta);
        // Without a key condition no particular row can be picked, so the platform's own error
        // goes on to the caller.
        if (Condicao.isEmpty())
            throw;
        IProviderSupport& PS = Support();
        QString Texto = PS.PSGetCommandText();
        auto* Consulta = dynamic_cast<TnSQLDataSet*>(Origem);
        const QString SemLinhas = Consulta ? Consulta->WhereNaoTrazNada : QString();
        // indexOf finds an empty text at position 0, so an empty marker is mapped to -1 to keep
        // the condition from being inserted at the start. With the marker 1 = 0, "where 1 = 0"
        // becomes "where CODIGO = 5"; just the first occurrence is replaced.
        if (const qsizetype Pos = SemLinhas.isEmpty() ? -1 : Texto.indexOf(SemLinhas); Pos >= 0)
            Texto.replace(Pos, SemLinhas.size(), Condicao);
        TStringList Linhas;
        Linhas.SetText(Texto);
        TParams Copia;
        Copia.Assign(PS.PSGetParams());
        std::unique_ptr<TDataSet> Resultado;
        PS.PSExecuteStatement(Linhas.Text(), &Copia, &Resultado);
        if (!Resultado || Resultado->IsEmpty())
            rtl::DatabaseError(rtl::provmsg::SRecordChanged, this);
        Resultado->First();
        // The delta's values, each field found in the row taking the row's value.
        TRecordValues Valores;
        // The list is positional: each fkData field must push exactly one value, in the delta's
        // field order, or the values after it shift to the wrong fields.
        for (TField* Campo : *Delta.Fields()) {
            if (Campo->FieldKind() != fkData)
                continue;
            TField* Lido = Resultado->FindField(Campo->FieldName());
            if (Lido != nullptr)
                Valores.push_back(Resultado->GetFieldValue(Lido));
            else if (Campo->IsBlob() && !Delta.BlobFetched(Campo))
                Valores.push_back(QVariant::fromValue(TBlobNotFetched{}));
            else
                Valores.push_back(Campo->CurValue());
        }
        Change.Propagated = std::move(Valores);
    }
}
