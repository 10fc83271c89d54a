// Columns of the record a link parameter designates, for expressions and report code, and the
// parameters behind the key fields of a link.
#include <QStringList>

#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilSQLToken_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB_Fields.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Variant.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqParamsModulo.h"
#include "ui/nMessageDlg_U.h"

namespace {

// Trims each name, so "Id; Loja" gives "Id" and "Loja".
QStringList Nomes(const QString& Lista) {
    QStringList R;
    for (const QString& Nome : Lista.split(u';', Qt::SkipEmptyParts)) {
        R << Nome.trimmed();
    }
    return R;
}

// The value of the columns through the connection module (the program's SQL module), Null on
// any error.
QVariant LerDaTabela(const QString& Tabela, const QString& Campos, const QString& Filtro) {
    QVariant Valor;
    try {
        // The SQL module is asked only when there is no connection module, not when the connection
        // module finds nothing.
        if (nDMConexao_U::nDMConexao != nullptr) {
            Valor = nDMConexao_U::nDMConexao->LerValorCampo(Tabela, Campos, Filtro);
        } else if (nDMSQLDataSet_U::nDMSQLDataSet != nullptr) {
            Valor = nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(Tabela, Campos, Filtro);
        }
    } catch (const std::exception&) {
        // A record the table does not give is no record.
    }
    // With neither module present, or after an error, the variant is still unset; turning it into
    // Null leaves callers a single "no value" to test.
    return rtl::VarIsClear(Valor) ? rtl::Null() : Valor;
}

}  // namespace

// False while EdFindValueDataSetLookup runs, because that method saves the screen into the
// parameters merely to read current keys.
bool TnpqPowerParam::UsaIniTela() const {
    return PodeUsarIni() && !FEmLookup;
}

QString TnpqPowerParam::GetParamNamesByFlds(TnpqParamItem* _AParam, const QString& _AFlds) {
    // With no screen there are no frames to search, so the field names themselves serve as the
    // parameter aliases.
    if (FControl == nullptr) {
        return _AFlds;
    }
    std::vector<TnFraControle*> Quadros;
    nUtilFrame::PegarControlesCampos(&Quadros, FControl, _AFlds, _AParam != nullptr ? _AParam->Control() : nullptr);
    QStringList Apelidos;
    for (TnFraControle* Quadro : Quadros) {
        const TnpqParamItem* Item = ParamOfControl(Quadro);
        // A frame without a parameter adds an empty alias instead of being dropped, as in
        // "Loja;;Data", so that later aliases keep their place against the key fields.
        Apelidos << (Item != nullptr ? Item->Alias() : QString());
    }
    return Apelidos.join(u';');
}

// Takes the screen's values into the parameters, looks the record up in the link's dataset, and
// queries the table if that gives Null. Filter, flags and ini setting are put back on leaving, but
// the parameters keep the values taken from the screen, apart from the separators. Standard
// exceptions end as Null and do not reach the caller.
QVariant TnpqPowerParam::EdFindValueDataSetLookup(const QString& _AFieldNameLookup,
                                                  const QString& _AFieldNameValue) {
    try {
        TnpqParamItem* Item = Param(_AFieldNameLookup);
        auto* Quadro = Item != nullptr ? dynamic_cast<TnFraCtrlND*>(Item->Control()) : nullptr;
        TnFieldDefinicao* Def = Quadro != nullptr ? Quadro->FieldDefinicao() : nullptr;
        // A parameter that is missing or has no link frame is an ordinary "no value": Null without
        // a message.
        if (Def == nullptr) {
            return rtl::Null();
        }
        TDataSet* DS = Def->FieldLookup() != nullptr ? Def->FieldLookup()->LookupDataSet() : nullptr;
        if (Def->LinkKeyFields().isEmpty() || Def->LinkLookupKeyFields().isEmpty()) {
            // Caught by the handler at the end of this same method, so a badly configured link
            // gives Null, plus a warning in internal use.
            throw Exception(QStringLiteral("LinkKeyFields ou LinkLookupKeyFields esta nulo."));
        }
        if (DS == nullptr) {
            if (Def->LinkLookupDataSetNome().isEmpty()) {
                throw Exception(QStringLiteral("LinkLookupDataSetNome esta nulo"));
            }
            // The definition hears when the dataset goes: the next lookup makes the module again.
            if (Def->DataSetLookup() == nullptr) {
                Def->SetDataSetLookup(nUtilDB::DataSetDoModulo(Def->LinkLookupDataSetNome()));
            }
            DS = Def->DataSetLookup();
            // Only a dataset obtained by module name is opened here; one supplied by FieldLookup
            // is used in whatever state it is in.
            if (!DS->Active()) {
                nUtilDB::AbrirDataSet(DS);
            }
        }

        auto* Cliente = dynamic_cast<TnClientDataSet*>(DS);
        InpqModuloParams* Modulo = ModuloParams();
        // Records the state when it is built and restores it in its destructor, so every return
        // and exception below is covered. It has to be built before the first change. The pointers
        // come first because the initializers of the later members read through them.
        struct TEstado {
            TnpqPowerParam* Set;
            TDataSet* DS;
            TnClientDataSet* Cliente;
            InpqModuloParams* Modulo;
            QString Filtro = DS->Filter();
            bool Filtrado = DS->Filtered();
            bool MultTexto = Cliente != nullptr && Cliente->LookupMultIsText;
            bool NaoGravar = Modulo != nullptr && Modulo->NaoGravarIniParams();
            bool EmLookup = Set->FEmLookup;
            ~TEstado() {
                // Filtering is off while the filter text is replaced, and the original flag is put
                // back last.
                DS->SetFiltered(false);
                DS->SetFilter(Filtro);
                DS->SetFiltered(Filtrado);
                if (Cliente != nullptr) {
                    Cliente->LookupMultIsText = MultTexto;
                }
                if (Modulo != nullptr) {
                    Modulo->SetNaoGravarIniParams(NaoGravar);
                }
                Set->FEmLookup = EmLookup;
            }
        } Estado{this, DS, Cliente, Modulo};
        if (Cliente != nullptr) {
            Cliente->LookupMultIsText = false;
        }
        // A filter left on the dataset could hide the very record the keys designate.
        DS->SetFiltered(false);
        DS->SetFilter(QString());
        // While this is set PodeUsarIni refuses, which also stops SaveParamToFile and
        // GetParamsToIni for this set.
        if (Modulo != nullptr) {
            Modulo->SetNaoGravarIniParams(true);
        }
        // The frames' texts become the values (a lookup never writes the ini), but during a split
        // run a separator keeps the run's value and the value saved before the run.
        FEmLookup = true;
        std::vector<std::pair<QString, QString>> DaCorrida;
        for (const TnpqParamItem* Separador : fSeparadores) {
            DaCorrida.emplace_back(Separador->Value(), Separador->ValorBackup());
        }
        // Has to come before FieldValues below, otherwise the search would use key values older
        // than those on the screen.
        DisplayParamsSave(nullptr, false);
        // Pairs by index, which relies on fSeparadores keeping its size and order during the save
        // above.
        for (std::size_t I = 0; I < fSeparadores.size(); ++I) {
            fSeparadores[I]->SetValue(DaCorrida[I].first);
            fSeparadores[I]->SetValorBackup(DaCorrida[I].second);
        }

        const QString Apelidos = GetParamNamesByFlds(Item, Def->LinkKeyFields());
        QVariant Resultado = DS->Lookup(Def->LinkLookupKeyFields(), FieldValues(Apelidos), _AFieldNameValue);
        // A Null, whether from no match or from an empty column, goes on to the table query.
        if (!rtl::VarIsNull(Resultado)) {
            return Resultado;
        }
        const QStringList Chaves = Nomes(Def->LinkLookupKeyFields());
        // Empty parts are kept here, so a key whose frame has no parameter still lines up with its
        // own entry.
        const QStringList Parametros = Apelidos.split(u';');
        QStringList Condicoes;
        // Keys and parameters pair by position up to the shorter list: keys "Id;Loja" with
        // parameters "Cli;Fil" compare Id with the value of Cli and Loja with that of Fil, joined
        // by "and". A parameter not found compares with Null.
        for (qsizetype I = 0; I < Chaves.size() && I < Parametros.size(); ++I) {
            const TnpqParamItem* P = ParamUnCheck(Parametros[I]);
            Condicoes << Chaves[I] + QStringLiteral(" = ") + nUtil::ValorParaSQL(P != nullptr ? P->AsVariant() : rtl::Null());
        }
        const QString Comando = Cliente != nullptr ? Cliente->CommandText() : QString();
        // The table name comes from the dataset's own command text. The column list changes from
        // dataset form to SQL form, "Nome;Cidade" becoming "Nome,Cidade".
        return LerDaTabela(nUtilSQLToken_U::PegarTabelaSQL(Comando), QString(_AFieldNameValue).replace(u';', u','),
                           Condicoes.join(QStringLiteral(" and ")));
    } catch (const std::exception& E) {
        // The message is shown in internal use only; elsewhere the failure looks the same as a
        // record not found.
        if (nUtil::EhUsoInterno()) {
            nDialogs::nMessageDlg(QStringLiteral("Há problema de configuração no módulo: ") + FCaption +
                                      QStringLiteral("\r\nNão é recomendável utilizar o módulo, consulte o suporte.\r\n") +
                                      QStringLiteral("TnpqPowerParam.EdFindValueDataSetLookup(") + _AFieldNameLookup +
                                      QStringLiteral(", ") + _AFieldNameValue + QStringLiteral(")") +
                                      QStringLiteral("Msg Original: ") + rtl::ExceptionMessage(E),
                                  mtWarning, {QStringLiteral("Ok")}, 0);
        }
        return rtl::Null();
    }
}
