// The consultation hand-off: a record module opens the consultation form of its table, gives it
// its filter or its rows, and takes back the record (or, on demand, the records) chosen.
#include <QStringList>

#include "core/nUtil/LiteraisSQL.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_Interno.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/util/nUtilDB/Inclusao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

namespace {
using nDMClientDataSet_U::interno::TFinal;

// Empty parts are dropped, so "A;;B;" gives A and B, and an empty text gives an empty list, which
// the callers test for.
QStringList Nomes(const QString& ACampos) {
    return ACampos.split(u';', Qt::SkipEmptyParts);
}

// The values of the fields of the current record: one value, or a list for several fields.
QVariant ValoresCampos(TDataSet* ADataSet, const QString& ACampos) {
    QVariantList Valores;
    for (const QString& N : Nomes(ACampos)) {
        Valores << ADataSet->FieldByName(N)->Value();
    }
    // A single field gives the bare value, because Locate takes a list only when several fields
    // are named.
    return Valores.size() == 1 ? Valores.first() : QVariant(Valores);
}

// False without searching when no field is named; otherwise a search with no options, true when
// the cursor reached the record.
bool Localizar(TDataSet* ADataSet, const QString& ACampos, const QVariant& AValores) {
    return !ACampos.isEmpty() && ADataSet->Locate(ACampos, AValores, {});
}

// The key's text can travel in an interval text: one field that is neither a text nor of a type
// the interval texts do not read (";", ".." and parentheses inside a text would be read as
// separators).
bool ChaveDeIntervalo(const TnpqDnyATypeInclusionExV& ATipos) {
    return ATipos.size() == 1 && ATipos.first() != tiString && ATipos.first() != tiUnknown;
}
}  // namespace

// Builds the SQL condition that fetches the records marked in the consultation form, as an
// interval over a single key field or as one group of equalities per record. An empty result means
// there is nothing to fetch.
QString TnDMClientDataSet::CondicaoSelecaoConsulta(InFrmConsulta* _AForm, TDataSet* _AConsulta,
                                                   const QString& _AChave) {
    const QStringList Campos = Nomes(_AChave);
    const QStringList ComAlias = Nomes(nUtil::PegarCamposComAlias(_AChave, TextoComando()));
    // The bare and the aliased names are paired by position further down, so lists of different
    // lengths give no condition at all.
    if (Campos.isEmpty() || ComAlias.size() != Campos.size()) {
        return QString();
    }
    QList<TField*> Tipados;
    TnpqDnyATypeInclusionExV Tipos;
    for (const QString& C : Campos) {
        TField* F = _AConsulta->FieldByName(C);
        Tipados << F;
        // Without the hook the type stays tiUnknown, which ChaveDeIntervalo refuses, so the key
        // takes the path of equalities.
        Tipos << (nUtilDB::GanchoFieldTypeToTypeInclusion.Atribuido()
                      ? nUtilDB::GanchoFieldTypeToTypeInclusion(F->DataType())
                      : tiUnknown);
    }
    if (ChaveDeIntervalo(Tipos)) {
        const QString Texto = _AForm->MultiSelecaoValor(_AChave, nClientDataSet);
        if (Texto.isEmpty()) {
            return QString();
        }
        // Raised only once there is a text to convert: returning an empty condition here would
        // silently drop the records chosen.
        if (!nUtilDB::GanchoFilterInterval.Atribuido()) {
            throw Exception(QStringLiteral("ShowCadCons: filtro de intervalo não disponível."));
        }
        return nUtilDB::GanchoFilterInterval(ComAlias, Texto, Tipos, false, 0, -1, false).trimmed();
    }
    // One equality per record: each value a literal of its field's type (quotes doubled), so no
    // value reaches the statement as anything but a value.
    QStringList Registros;
    for (const QVariantList& Valores : _AForm->MultiSelecaoRegistros(_AChave, nClientDataSet)) {
        // Valores is read by the index of each key field, so a record with another number of
        // values cannot be used.
        if (Valores.size() != Campos.size()) {
            continue;
        }
        QStringList Termos;
        for (qsizetype I = 0; I < Campos.size(); ++I) {
            // In SQL a comparison "= null" is never true, hence the separate form. A key of two
            // fields T.A and T.B with the values 5 and null gives "(T.A = 5 and T.B is null)".
            const QString Literal = nUtil::ValorParaSQLPorTipo(Valores[I], Tipados[I]->DataType());
            Termos << (Literal == QLatin1String("null") ? ComAlias[I] + QStringLiteral(" is null")
                                                        : ComAlias[I] + QStringLiteral(" = ") + Literal);
        }
        Registros << u'(' + Termos.join(QStringLiteral(" and ")) + u')';
    }
    return Registros.join(QStringLiteral(" or "));
}

// Returns true only when the user confirmed the form; with no consultation name in the argument or
// in CadCons it returns false and opens nothing. The record chosen becomes the current one of
// nClientDataSet, if it can be found there.
bool TnDMClientDataSet::ShowCadCons(const QString& _AFiltro, const QString& _ANomeConsulta) {
    const QString Nome = _ANomeConsulta.trimmed().isEmpty() ? nClientDataSet->CadCons.trimmed() : _ANomeConsulta.trimmed();
    if (Nome.isEmpty()) {
        return false;
    }
    TComponent* Form = nFrmDataSetIntf::CriarFormPorNome(QStringLiteral("T") + Nome);
    // Three things are needed from the one form: its consultation interface, its dataset and the
    // table module that owns that dataset. A failed cast leaves a null, and the test below turns
    // it into one exception naming the class.
    auto* Consulta = dynamic_cast<InFrmConsulta*>(Form);
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(Form);
    TnClientDataSet* CdsConsulta = Vis != nullptr ? Vis->GetClientDataSet() : nullptr;
    auto* DMConsulta = CdsConsulta != nullptr ? dynamic_cast<TnDMClientDataSet*>(CdsConsulta->Owner()) : nullptr;
    if (Consulta == nullptr || DMConsulta == nullptr) {
        throw Exception(QStringLiteral("ShowCadCons: T") + Nome +
                        QStringLiteral(" não abriu um formulário de consulta de um módulo de tabela."));
    }
    Consulta->TornarFormNormal();

    bool Confirmado = false;
    try {
        // A copy, since AntesSetarFiltroConsulta takes the text by reference and an override may
        // rewrite it before the form receives it.
        QString Filtro = _AFiltro;
        if (VerificarFieldFiltroExisteNaConsulta(nClientDataSet, CdsConsulta, Filtro)) {
            AntesSetarFiltroConsulta(Form, Filtro);
            Consulta->SetarFiltroPadrao(Filtro, false);
        } else {
            CopiarDadosFiltroCadastroParaConsulta(DMConsulta);
        }
        const QString Chave = ChavePrimaria();
        // "~" is the base answer of ChavePrimaria and stands for no key; the fields of the current
        // index then identify the record in both datasets.
        if (Chave == QLatin1String("~")) {
            const QString Campos = nClientDataSet->CamposIndice();
            if (!Campos.isEmpty() && !nClientDataSet->IsEmpty()) {
                Localizar(CdsConsulta, Campos, ValoresCampos(nClientDataSet, Campos));
            }
            Confirmado = Consulta->MostrarModalConsulta();
            if (Confirmado && !Campos.isEmpty() && !CdsConsulta->IsEmpty()) {
                const QVariant Valores = ValoresCampos(CdsConsulta, Campos);
                // The chosen record may not be among the loaded rows, so a failed search is
                // repeated once after a refresh. The result of the second search does not change
                // the return value.
                if (!Localizar(nClientDataSet, Campos, Valores)) {
                    Refresh();
                    Localizar(nClientDataSet, Campos, Valores);
                }
            }
        } else {
            if (!nClientDataSet->IsEmpty()) {
                DMConsulta->LocateFetch(Chave, ValoresCampos(nClientDataSet, Chave));
            }
            // Several records can be marked only when this module loads its rows on demand and the
            // form is a grid; otherwise just the current row is taken back.
            const bool Multi = PerfCadNaoTrazNada() == nmfDemanda && Consulta->EhConsultaGrade();
            if (Multi) {
                Consulta->SetMultiSelecao(true);
            }
            Confirmado = Consulta->MostrarModalConsulta();
            if (Confirmado && !CdsConsulta->IsEmpty()) {
                // Taken before anything is fetched, so the row the user stood on is still known
                // when LocateFetch looks for it at the end.
                const QVariant Valores = ValoresCampos(CdsConsulta, Chave);
                if (Multi) {
                    QString Condicao;
                    {
                        // Read with the master link off (the rows of other masters count as
                        // loaded) and ordered by the key, which tells the loaded rows.
                        FnClientDataSetMasterSource = nClientDataSet->MasterSource();
                        const QString IndiceNome = nClientDataSet->IndexName();
                        const QString IndiceCampos = nClientDataSet->IndexFieldNames();
                        nClientDataSet->SetMasterSource(nullptr);
                        // Undone in the reverse order, the index first and the master link last,
                        // when this block ends. FetchRegistros below therefore already runs with
                        // both restored.
                        TFinal Volta{[&] {
                            // Only one of the two orders is put back, the named index if there was
                            // one, otherwise the list of fields.
                            if (!IndiceNome.isEmpty()) {
                                nClientDataSet->SetIndexName(IndiceNome);
                            } else {
                                nClientDataSet->SetIndexFieldNames(IndiceCampos);
                            }
                            nClientDataSet->SetMasterSource(FnClientDataSetMasterSource);
                            FnClientDataSetMasterSource = nullptr;
                        }};
                        nClientDataSet->SetIndexFieldNames(Chave);
                        Condicao = CondicaoSelecaoConsulta(Consulta, CdsConsulta, Chave);
                    }
                    Consulta->SetMultiSelecao(true);
                    // An empty condition must not reach FetchRegistros, as it would no longer
                    // limit the fetch to the chosen records.
                    if (!Condicao.isEmpty()) {
                        FetchRegistros(Condicao, QString(), QString(), QString(), QString(), QString(), QString(), -1,
                                       -1);
                    }
                }
                LocateFetch(Chave, Valores);
            }
        }
    } catch (...) {
        // A failure while resetting the form is swallowed, so that the first exception is the one
        // the caller sees.
        try {
            Consulta->RetornarAoPadrao();
        } catch (...) {
        }
        throw;
    }
    // Outside the try block, so a failure of this reset reaches the caller and does not start a
    // second reset.
    Consulta->RetornarAoPadrao();
    return Confirmado;
}
